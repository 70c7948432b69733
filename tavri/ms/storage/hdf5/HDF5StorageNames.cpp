#include <string>

#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

// Choosers list thousands of objects by name: each name is read from the file once, then kept
// in the object's entry. Every write of a "name" tag goes through the storage and updates the
// entry; a removed object takes its entry with it. The "type" tag is kept the same way: lists of
// an object's children by kind (an attribute's values) ask it of every child.

namespace tavri::ms::storage::hdf5 {

void HDF5Storage::forgetTagsWrittenBySnapshots() {
  const std::uint64_t writes = snapshotNameWrites_->load();
  if (writes != snapshotNameWritesSeen_) {
    // A snapshot renamed or retyped a group it shares with the project; which one does not matter.
    objects_.forgetTags();
    snapshotNameWritesSeen_ = writes;
  }
}

const std::string& HDF5Storage::getCachedName(ObjectStore::Entry& entry) {
  forgetTagsWrittenBySnapshots();
  if (!entry.name) entry.name = file_->getTag(entry.path, kName);
  return *entry.name;
}

const std::string& HDF5Storage::getCachedType(ObjectStore::Entry& entry) {
  forgetTagsWrittenBySnapshots();
  if (!entry.type) entry.type = file_->getTag(entry.path, kType);
  return *entry.type;
}

void HDF5Storage::rememberName(ObjectStore::Entry& entry, const MetaInformation::Values& tags) {
  if (!root_.isRoot()) return;
  const auto name = tags.find(kName);
  // A group without the tag reads as an empty name.
  entry.name = name == tags.end() ? std::string() : name->second;
}

void HDF5Storage::nameWritten(const std::string& id, const std::string* name) {
  if (!root_.isRoot()) {
    ++*snapshotNameWrites_;
    return;
  }
  if (!objects_.contains(id)) return;
  auto& entry = objects_.get(id);
  if (name) {
    entry.name = *name;
  } else {
    entry.name.reset();
  }
}

void HDF5Storage::typeWritten(const std::string& id) {
  if (!root_.isRoot()) {
    ++*snapshotNameWrites_;
    return;
  }
  if (objects_.contains(id)) objects_.get(id).type.reset();
}

}  // namespace tavri::ms::storage::hdf5
