#include <string>

#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

// Snapshots: frozen views of the project inside the same file, for tasks that read while the
// user goes on editing.

namespace tavri::ms::storage::hdf5 {

std::shared_ptr<IStorage> HDF5Storage::doCreateSnapshot(SnapshotContents contents) {
  const Hdf5Path snapshot = root_.append(kStorageSnapshots).append(Hdf5Id::generate());
  file_->createGroup(snapshot);
  file_->createGroup(snapshot.append(kStorageSnapshots));
  for (const auto& name : file_->getChildGroups(root_)) {
    if (name == kStorageSnapshots) continue;
    const Hdf5Path from = root_.append(name);
    const Hdf5Path to = snapshot.append(name);
    // Large collections are shared by hard links; their members stay the project's objects.
    if (name == kSpectraGroups || name == kRegistrations || name == kSamplePositions || name == kOpticalImages ||
        name == kMeanSpectra) {
      file_->createGroup(to);
      for (const auto& member : file_->getChildGroups(from)) file_->link(from.append(member), to.append(member));
    } else if (contents == SnapshotContents::RegionsOnly && name != kRegions) {
      // Left out: the collection alone, tags and all, so that the snapshot opens as a project.
      file_->createGroup(to);
      for (const auto& [tag, value] : file_->getTagValues(from)) file_->setTag(to, tag, value);
    } else {
      file_->copy(from, to);
    }
  }
  auto storage = create(file_, snapshot);
  // Its name writes may reach groups the project shares with it.
  storage->snapshotNameWrites_ = snapshotNameWrites_;
  return storage;
}

}  // namespace tavri::ms::storage::hdf5
