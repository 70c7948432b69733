#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

// Snapshots: frozen views of the project inside the same file, for tasks that read while the
// user goes on editing.

namespace tavri::ms::storage::hdf5 {

std::shared_ptr<IStorage> HDF5Storage::doCreateSnapshot(SnapshotContents contents) {
  // Held from the copies until their index is taken from the project's: nothing writes between.
  std::unique_lock<std::recursive_mutex> fileLock(file_->getMutex());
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
  auto regions = getCopiedRegions(snapshot);
  fileLock.unlock();
  auto storage = create(file_, snapshot, getCopiedTags(snapshot, copied), regions ? &*regions : nullptr);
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

bool HDF5Storage::regionsMatchIndex() {
  const Hdf5Path regions = root_.append(kRegions);
  // Every path the index holds in "Regions" and every group on the way to one.
  std::optional<std::unordered_set<Hdf5Path, Hdf5Path::Hash>> held;
  for (const auto& path : file_->takeStructureWrites(structureWrites_)) {
    if (path.isPrefixOf(regions)) return false;
    if (!regions.isPrefixOf(path)) continue;
    const std::string id = path.getLastId().toString();
    if (file_->hasElement(path)) {
      if (!file_->isGroup(path)) continue;
      const bool indexed = objects_.contains(id) && objects_.get(id).path == path;
      const Hdf5Path parent = path.getParent();
      const std::string parentId = parent.getLastId().toString();
      const bool meanSpectraLinks = id == kMeanSpectra && objects_.contains(parentId) &&
                                    objects_.get(parentId).path == parent;
      if (!(indexed || meanSpectraLinks) || file_->getReferenceCount(path) > 1) return false;
      continue;
    }
    if (!held) {
      held.emplace();
      objects_.forEach([&](const std::string&, const ObjectStore::Entry& entry) {
        if (!regions.isPrefixOf(entry.path)) return;
        for (Hdf5Path up = entry.path; up != regions && held->insert(up).second;) up = up.getParent();
      });
    }
    if (held->count(path) != 0) return false;
  }
  return true;
}

std::optional<HDF5Storage::CopiedGroups> HDF5Storage::getCopiedRegions(const Hdf5Path& snapshot) {
  if (!structureWrites_) return std::nullopt;
  if (!regionsIndexed_ || !regionsMatchIndex()) {
    // For good: the log would only grow from here on.
    regionsIndexed_ = false;
    structureWrites_.reset();
    return std::nullopt;
  }
  const Hdf5Path regions = root_.append(kRegions);
  // The regions below each group, by the group's path in the project.
  std::unordered_map<Hdf5Path, std::vector<std::pair<std::string, const ObjectStore::Entry*>>, Hdf5Path::Hash> below;
  std::size_t held = 0;
  const ObjectStore::Entry* top = nullptr;
  objects_.forEach([&](const std::string& id, const ObjectStore::Entry& entry) {
    if (!regions.isPrefixOf(entry.path)) return;
    ++held;
    if (entry.path == regions) {
      top = &entry;
    } else {
      below[entry.path.getParent()].emplace_back(id, &entry);
    }
  });
  if (!top) return std::nullopt;
  CopiedGroups groups;
  groups.reserve(held);
  // Breadth first and each group's members in name order, as the walk meets them.
  std::vector<std::pair<const ObjectStore::Entry*, Hdf5Path>> level{{top, snapshot.append(kRegions)}};
  while (!level.empty()) {
    std::vector<std::pair<const ObjectStore::Entry*, Hdf5Path>> next;
    for (auto& [entry, copy] : level) {
      HDF5File::GroupVisit group;
      group.tags = entry->tags ? *entry->tags : file_->getTagValues(copy);
      // Only regions lie there as the project keeps them; any other kind is left to the walk.
      const auto type = group.tags.find(kType);
      if (type == group.tags.end() || type->second != kRegion) return std::nullopt;
      const auto members = below.find(entry->path);
      if (members != below.end()) {
        auto& list = members->second;
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [id, member] : list) next.emplace_back(member, copy.append(Hdf5Id(id)));
      }
      group.path = std::move(copy);
      groups.push_back(std::move(group));
    }
    level = std::move(next);
  }
  // A region below a group the index does not hold is not met on the way down.
  if (groups.size() != held) return std::nullopt;
  return groups;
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
