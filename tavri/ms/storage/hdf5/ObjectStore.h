#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "tavri/ms/StorageObject.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

/// The storage's index from an object's id to the path of its group and the loaded object.
/// No lock of its own: used only under the storage's mutex. Entries stay in place while
/// others are inserted or erased.
class ObjectStore {
public:
  struct Entry {
    Hdf5Path path;
    std::shared_ptr<StorageObject> object;
    /// The group's "name" tag as last read or written through the storage; empty when unknown.
    std::optional<std::string> name;
    /// Whether the group holds an outline; empty when unknown.
    std::optional<bool> outlined;
    /// The group's "type" tag as last read through the storage; empty when unknown.
    std::optional<std::string> type;
    /// Every tag of the group as the project's storage last read them; empty when unknown or
    /// when a tag of the group has been written since (HDF5File::takeTagWrites).
    std::optional<std::map<std::string, std::string>> tags;
  };

  /// The entry of the id; an unknown id writes a backtrace to standard error and throws
  /// TavriException "HDF5Storage cache miss for id: " + id.
  Entry& get(const std::string& id);
  const Entry& get(const std::string& id) const;
  /// The entry of the id, or nullptr for an unknown id.
  const Entry* find(const std::string& id) const;
  /// A new entry with the path and no object; an id already present keeps its entry, which is
  /// returned unchanged. Setting an entry's object makes its type unknown.
  Entry& insert(const std::string& id, const std::string& path);
  /// The same for a path at hand, without reading it from its text.
  Entry& insert(const std::string& id, const Hdf5Path& path);
  void setObject(Entry& entry, const std::shared_ptr<StorageObject>& object);
  /// Number of entries removed (0 or 1).
  std::size_t erase(const std::string& id);
  bool contains(const std::string& id) const;
  /// Erases the entries strictly below the path (objects kept inside a removed group).
  void eraseBelow(const Hdf5Path& path);
  /// Moves every entry at or below the old path (compared id by id) below the new path.
  void replacePathPrefix(const Hdf5Path& oldPath, const Hdf5Path& newPath);
  /// Makes every entry's name and type unknown again.
  void forgetTags();
  /// Visits every entry with its id, in no particular order.
  void forEach(const std::function<void(const std::string& id, const Entry& entry)>& visit) const;
  void clear();
  std::size_t size() const { return entries_.size(); }

private:
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tavri::ms::storage::hdf5
