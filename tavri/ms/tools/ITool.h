#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MetaInformation.h"

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms {
class AbstractRegion;
class IStorage;
class MeanSpectrum;
class Normalization;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// One analysis over a project, configured entirely by its constructor and run once. The run
/// reports numbered steps, refuses impossible input with an error and false, stores nothing
/// when cancelled, and leaves the objects it stored in getCreatedObjects, each carrying the
/// tool's meta-information.
class ITool {
public:
  /// The name results are stored under (a blank one fails when the first result is stored).
  explicit ITool(std::string name);
  virtual ~ITool() = default;
  ITool(const ITool&) = delete;
  ITool& operator=(const ITool&) = delete;

  /// True when the results were stored; false on a failure the tool found or on cancellation.
  /// Exceptions of the storage and the algorithms pass through.
  virtual bool run(Callback& callback) = 0;

  void setMetaInformation(const MetaInformation& metaInformation) { metaInformation_ = metaInformation; }
  std::vector<std::shared_ptr<StorageObject>>& getCreatedObjects() { return createdObjects_; }

protected:
  /// Reports the failure and answers false, for `return fail(callback, "...")`.
  static bool fail(Callback& callback, const std::string& text);
  /// True when a sub-operation failed or the run was cancelled: the run must stop.
  static bool mustStop(Callback& callback);
  /// Writes the tool's meta-information into a newly stored result and lists it as created.
  void addCreatedObject(const std::shared_ptr<StorageObject>& object);
  /// The end of a successful run: flushes the project, reports finished, answers true.
  static bool finishRun(IStorage& storage, Callback& callback);
  /// The region's stored mean spectrum for the normalization, computed (without reports) and
  /// stored first when missing. When there is still none, reports "Mean spectrum for region "
  /// + name + " cannot be calculated" and gives an empty pointer.
  static std::shared_ptr<MeanSpectrum> getOrCalculateMeanSpectrum(const AbstractRegion& region,
                                                                  const std::shared_ptr<Normalization>& normalization,
                                                                  Callback& callback);

  std::string name_;
  MetaInformation metaInformation_;
  std::vector<std::shared_ptr<StorageObject>> createdObjects_;
};

}  // namespace tavri::ms::tools
