#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/MergeListText.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/StoredValues.h"

// Segmentation results: labels, merged labels and interactive labels.

namespace tavri::ms::storage::hdf5 {

std::vector<std::uint64_t> HDF5Storage::doGetLabelValues(const Labels& labels) {
  const Hdf5Path path = getPath(labels).append(kLabels);
  checkSpotValues(path);
  return readUnsigned(*file_, path);
}

std::vector<std::shared_ptr<Labels>> HDF5Storage::doGetLabels() {
  return castObjects<Labels>(getObjectsOfTypes(root_.append(kLabels), {kLabels, kInteractiveLabels}));
}

std::shared_ptr<InteractiveLabels> HDF5Storage::doAddInteractiveLabels(const std::string& name,
                                                                       const math::clustering::MergeList& mergeList,
                                                                       const std::vector<std::uint64_t>& spots) {
  // Their classes come from the tree of the merge list, which needs at least one step.
  if (mergeList.empty()) {
    throw InvalidParameterException("Interactive labels " + name + " need a merge list of at least one step");
  }
  const Hdf5Path path = createObjectGroup(root_.append(kLabels), name, kInteractiveLabels, true);
  writeObjectMembers(path, [&] {
    file_->setString(path.append(kMergeList), writeMergeList(mergeList));
    file_->writeVector(path.append(kSpotList), spots);
  });
  return std::dynamic_pointer_cast<InteractiveLabels>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<Labels> HDF5Storage::doAddMergedLabels(const std::string& name,
                                                       const std::vector<std::uint64_t>& labels,
                                                       const std::vector<std::uint64_t>& spots,
                                                       const math::clustering::MergeList& mergeList) {
  // Through the public operation, which announces the new labels once already.
  auto merged = addLabels(ObjectName(name), labels, spots);
  const Hdf5Path path = getPath(*merged);
  try {
    file_->setString(path.append(kMergeList), writeMergeList(mergeList));
  } catch (...) {
    // Announced already: the labels leave through the public removal, which announces that too.
    try {
      removeObject(*merged);
    } catch (const std::exception&) {
      abandonObjectGroup(path);
    }
    throw;
  }
  return merged;
}

std::shared_ptr<Labels> HDF5Storage::doAddLabels(const std::string& name, const std::vector<std::uint64_t>& labels,
                                                 const std::vector<std::uint64_t>& spots) {
  if (labels.size() != spots.size()) {
    throw InvalidParameterException("Labels " + name + ": " + std::to_string(labels.size()) + " labels for " +
                                    std::to_string(spots.size()) + " spots");
  }
  const Hdf5Path path = createObjectGroup(root_.append(kLabels), name, kLabels, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kLabels), labels);
    file_->writeVector(path.append(kSpotList), spots);
  });
  return std::dynamic_pointer_cast<Labels>(doGetObject(path.getLastId().toString()));
}

math::clustering::MergeList HDF5Storage::doGetMergeList(const Labels& labels) {
  const Hdf5Path path = getPath(labels).append(kMergeList);
  if (!file_->hasElement(path)) return {};
  return readMergeList(file_->getString(path));
}

}  // namespace tavri::ms::storage::hdf5
