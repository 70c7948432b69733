#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/tasks/Task.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Quantity.h"

namespace tavri::ms {
class IStorage;
class Normalization;
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

/// One analysis on its way from its dialog to the task worker: the inputs, the result name and
/// the record every result carries. The constructor takes a snapshot of the project: the run
/// reads its inputs there, so that the user may go on editing the project, and writes its
/// results into the project itself. Each module derives its task and adds its fields and run.
class ModuleTask : public Task {
public:
  /// Takes the snapshot of the storage at once.
  explicit ModuleTask(std::shared_ptr<tavri::ms::IStorage> storage);
  ~ModuleTask() override;

  void setMetaInformation(const tavri::ms::MetaInformation& metaInformation);
  const tavri::ms::MetaInformation& getMetaInformation() const { return metaInformation_; }
  void setIntervalWidth(const tavri::ms::Quantity& width) { intervalWidth_ = width; }
  const tavri::ms::Quantity& getIntervalWidth() const { return intervalWidth_; }
  /// The snapshot's normalisation of the object's id; none for none (and for an id the snapshot
  /// lacks: the dialog refuses those before it gets here).
  void setNormalization(const std::shared_ptr<tavri::ms::StorageObject>& normalization);
  const std::shared_ptr<tavri::ms::Normalization>& getNormalization() const { return normalization_; }
  /// The snapshot's spectra group of the object's id, as setNormalization.
  void setSpectraGroup(const std::shared_ptr<tavri::ms::StorageObject>& spectraGroup);
  const std::shared_ptr<tavri::ms::SpectraGroup>& getSpectraGroup() const { return spectraGroup_; }
  void setResultName(const std::string& name) { resultName_ = name; }
  std::string getResultName() const { return resultName_; }

  /// The project, where the results go.
  const std::shared_ptr<tavri::ms::IStorage>& getStorage() const { return storage_; }
  /// The project as it was when the task was made, where the inputs are read.
  const std::shared_ptr<tavri::ms::IStorage>& getSnapshot() const { return snapshot_; }

  /// The objects the run created, for the task list.
  const std::vector<std::shared_ptr<tavri::ms::StorageObject>>& getResults() const { return results_; }
  /// A summary of the outcome shown under it in the task list; empty for most tasks.
  std::string getMessage() const { return message_; }

  /// A callback that ignores every report: for clusterings and readiness checks whose reports
  /// no one reads. Lives as long as the task.
  tavri::Callback& getQuietCallback() { return quiet_; }

protected:
  void setResults(std::vector<std::shared_ptr<tavri::ms::StorageObject>> results) { results_ = std::move(results); }
  void setMessage(const std::string& message) { message_ = message; }

private:
  std::vector<std::shared_ptr<tavri::ms::StorageObject>> results_;
  std::string message_;
  tavri::ms::MetaInformation metaInformation_;
  std::shared_ptr<tavri::ms::Normalization> normalization_;
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  std::string resultName_;
  tavri::ms::Quantity intervalWidth_;
  tavri::NoCallback quiet_;
  std::shared_ptr<tavri::ms::IStorage> snapshot_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
};
