#pragma once

#include <boost/signals2/connection.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"

namespace tavri::test {

/// A project file opened as a storage; the file handle lets a test look into the file.
struct OpenedProject {
  std::shared_ptr<ms::storage::hdf5::HDF5File> file;
  std::shared_ptr<ms::storage::hdf5::HDF5Storage> storage;
};

OpenedProject openProject(const std::string& fileName);

/// Records every signal of a storage as one text each: "added <type> <id>",
/// "linked <type> <id> to <parent type> <parent id>", "global", ...
class SignalLog {
public:
  explicit SignalLog(ms::IStorage& storage);
  const std::vector<std::string>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

private:
  std::vector<std::string> entries_;
  std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace tavri::test

namespace tavri::ms::storage::hdf5 {

/// Reaches the storage's operations that no public operation of the storage interface offers.
class HDF5StorageTestAccess {
public:
  static std::shared_ptr<HDF5File> getFile(HDF5Storage& storage) { return storage.file_; }
  static void setIntensityBlock(HDF5Storage& storage, const RowMajorIntensityBlock& block, std::uint64_t firstBin,
                                std::uint64_t firstSpot) {
    storage.doSetIntensityBlock(block, firstBin, firstSpot);
  }
  static void visitObjects(HDF5Storage& storage, StorageVisitor& visitor) { storage.doVisitObjects(visitor); }
  static std::shared_ptr<StructuralSvmModel> addStructuralSvmModel(HDF5Storage& storage, const std::string& name,
                                                                   const std::vector<double>& weights,
                                                                   const std::vector<double>& parameter,
                                                                   const MzRange::Range& intervals) {
    return storage.doAddStructuralSvmModel(name, weights, parameter, intervals);
  }
  static TransformMatrix getTransform(HDF5Storage& storage, const OpticalImage& image) {
    return storage.doGetTransform(image);
  }
  static void setTransform(HDF5Storage& storage, const OpticalImage& image, const TransformMatrix& transform) {
    storage.doSetTransform(image, transform);
  }
  static void setPValueThreshold(HDF5Storage& storage, const CorrelationMzRange& range, double pValueThreshold) {
    storage.doSetPValueThreshold(range, pValueThreshold);
  }
  static void addReference(HDF5Storage& storage, const StorageObject& object, const StorageObject& referenced) {
    storage.doAddReference(object, referenced);
  }
  static std::vector<std::shared_ptr<StorageObject>> getReferences(HDF5Storage& storage, const StorageObject& object) {
    return storage.doGetReferences(object);
  }
  /// The storage's index: every object's path and kind, and whether it has an outline when known.
  struct Indexed {
    std::string path;
    std::string type;
    std::optional<bool> outlined;
  };
  static std::map<std::string, Indexed> getIndex(HDF5Storage& storage) {
    std::map<std::string, Indexed> index;
    storage.objects_.forEach([&](const std::string& id, const ObjectStore::Entry& entry) {
      index[id] = {entry.path.toString(), entry.object ? entry.object->getType() : "", entry.outlined};
    });
    return index;
  }
  /// Makes the index stale: the object's entry goes while its group stays.
  static void forgetObject(HDF5Storage& storage, const std::string& id) { storage.objects_.erase(id); }
  /// Whether a snapshot takes its copy of "Regions" from the index rather than walking it.
  static bool indexesCopiedRegions(HDF5Storage& storage) { return storage.regionsIndexed_; }
};

}  // namespace tavri::ms::storage::hdf5
