#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

// Snapshots: frozen views of the project inside the same file, for tasks that read while the
// user goes on editing.

namespace tavri::ms::storage::hdf5 {

std::shared_ptr<IStorage> HDF5Storage::doCreateSnapshot(SnapshotContents contents) {
  const Hdf5Path snapshot = root_.append(kStorageSnapshots).append(Hdf5Id::generate());
  file_->createGroup(snapshot);
  file_->createGroup(snapshot.append(kStorageSnapshots));
  std::vector<std::string> copied;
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
      copied.push_back(name.toString());
    }
  }
  // Under the storage's lock since the copy began: the copies hold the tags the project keeps,
  // once those written through the file meanwhile are forgotten.
  forgetWrittenTags();
  auto storage = create(file_, snapshot, getCopiedTags(snapshot, copied));
  // Its name writes may reach groups the project shares with it.
  storage->snapshotNameWrites_ = snapshotNameWrites_;
  return storage;
}

void HDF5Storage::forgetWrittenTags() {
  if (!tagWrites_) return;
  for (const auto& id : file_->takeTagWrites(tagWrites_)) {
    if (objects_.contains(id)) objects_.get(id).tags.reset();
  }
}

void HDF5Storage::keepWrittenTag(const std::string& id, const std::string& key, const std::string& value) {
  if (!tagWrites_) return;
  // The file's lock is held since the last look: the one write noted since is this one.
  file_->takeTagWrites(tagWrites_);
  if (!objects_.contains(id)) return;
  auto& tags = objects_.get(id).tags;
  if (!tags) return;
  // A text with a null character might not read back whole: read again rather than guess.
  if (value.find('\0') != std::string::npos) {
    tags.reset();
  } else if (value.empty()) {
    tags->erase(key);
  } else {
    (*tags)[key] = value;
  }
}

HDF5File::KnownTags HDF5Storage::getCopiedTags(const Hdf5Path& snapshot, const std::vector<std::string>& collections) {
  if (!tagWrites_) return {};
  // The project's path of each group met so far below the snapshot, filled as the walk goes
  // down: a group's parent comes before it.
  auto projectPaths = std::make_shared<std::unordered_map<Hdf5Path, Hdf5Path, Hdf5Path::Hash>>();
  return [this, snapshot, collections,
          projectPaths](const Hdf5Path& path) -> const std::map<std::string, std::string>* {
    if (path == snapshot) {
      projectPaths->emplace(path, root_);
      return nullptr;
    }
    const auto parent = projectPaths->find(path.getParent());
    if (parent == projectPaths->end()) return nullptr;
    const Hdf5Id last = path.getLastId();
    const std::string& id = last.toString();
    // Shared collections are the project's groups themselves, which a snapshot may write.
    if (parent->second == root_ && std::find(collections.begin(), collections.end(), id) == collections.end()) {
      return nullptr;
    }
    const Hdf5Path projectPath = parent->second.append(last);
    projectPaths->emplace(path, projectPath);
    if (!objects_.contains(id)) return nullptr;
    const auto& entry = objects_.get(id);
    if (entry.path != projectPath || !entry.tags) return nullptr;
    return &*entry.tags;
  };
}

}  // namespace tavri::ms::storage::hdf5
