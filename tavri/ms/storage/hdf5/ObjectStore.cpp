#include "tavri/ms/storage/hdf5/ObjectStore.h"

#include "tavri/Assert.h"
#include "tavri/StackTrace.h"
#include "tavri/TavriException.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::storage::hdf5 {

namespace {

[[noreturn]] void objectStoreMiss(const std::string& id) {
  printStackTrace(256);
  throw TavriException("HDF5Storage cache miss for id: " + id);
}

}  // namespace

ObjectStore::Entry& ObjectStore::get(const std::string& id) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) objectStoreMiss(id);
  return found->second;
}

const ObjectStore::Entry& ObjectStore::get(const std::string& id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end()) objectStoreMiss(id);
  return found->second;
}

const ObjectStore::Entry* ObjectStore::find(const std::string& id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

ObjectStore::Entry& ObjectStore::insert(const std::string& id, const std::string& path) {
  TAVRI_ASSERT(!path.empty(), "Empty path");
  return insert(id, Hdf5Path(path));
}

ObjectStore::Entry& ObjectStore::insert(const std::string& id, const Hdf5Path& path) {
  return entries_.try_emplace(id, Entry{path, nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt})
      .first->second;
}

void ObjectStore::setObject(Entry& entry, const std::shared_ptr<StorageObject>& object) {
  TAVRI_ASSERT_NOT_NULL(object);
  entry.object = object;
  // A reloaded object may be of another kind now.
  entry.type.reset();
}

std::size_t ObjectStore::erase(const std::string& id) { return entries_.erase(id); }

bool ObjectStore::contains(const std::string& id) const { return entries_.count(id) != 0; }

void ObjectStore::eraseBelow(const Hdf5Path& path) {
  // Runs over every entry at every removal: the depth rules out most of them cheaply.
  const std::size_t depth = path.getDepth();
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const bool below = entry->second.path.getDepth() > depth && path.isPrefixOf(entry->second.path);
    entry = below ? entries_.erase(entry) : std::next(entry);
  }
}

void ObjectStore::replacePathPrefix(const Hdf5Path& oldPath, const Hdf5Path& newPath) {
  const std::string oldText = oldPath.toString();
  const std::string newText = newPath.toString();
  for (auto& entry : entries_) {
    if (!oldPath.isPrefixOf(entry.second.path)) continue;
    entry.second.path = Hdf5Path(utils::replaceFirst(entry.second.path.toString(), oldText, newText));
  }
}

void ObjectStore::forgetTags() {
  for (auto& entry : entries_) {
    entry.second.name.reset();
    entry.second.type.reset();
  }
}

void ObjectStore::forEach(const std::function<void(const std::string& id, const Entry& entry)>& visit) const {
  for (const auto& [id, entry] : entries_) visit(id, entry);
}

void ObjectStore::clear() { entries_.clear(); }

}  // namespace tavri::ms::storage::hdf5
