#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"

namespace tavri::ms {

class IStorage;

/// Base of every object kept in a project: a thin handle holding the object's id, its type
/// name, a weak reference to its storage and a cached copy of its meta information. Every
/// other property is asked from the storage on each call.
///
/// Lock order: the storage's mutex before the object's. The meta-information writes take the
/// storage's mutex first, because storage operations (moving and removing regions) write meta
/// values of other objects while they hold it.
class StorageObject {
public:
  /// Caches the object's meta information as the storage reports it now.
  StorageObject(const std::shared_ptr<IStorage>& storage, const std::string& id);
  /// Copies id, storage reference, type and cached meta information; the copy has its own mutex.
  StorageObject(const StorageObject& other);
  StorageObject& operator=(const StorageObject&) = delete;
  virtual ~StorageObject();

  const std::string& getId() const { return id_; }
  /// The kind ("Region", "PCA", ...); empty for a plain object.
  const std::string& getType() const { return type_; }

  /// The current name, asked from the storage.
  ObjectName getName() const;
  /// Renames through the storage; a blank name fails before anything changes.
  virtual void setName(const std::string& name);

  /// Empty once the storage is gone.
  std::shared_ptr<IStorage> getStorage() const;
  virtual void setStorage(const std::shared_ptr<IStorage>& storage);

  /// Copy of the cached record.
  MetaInformation getMetaInformation() const;
  /// Cached value of a full key, "" when absent.
  std::string getMetaValue(const std::string& key) const;
  bool hasMetaValue(const std::string& key) const;
  /// Every full key of the cached record, in key order.
  std::vector<std::string> getMetaKeys() const;
  /// Writes a changed, non-empty value through the storage; the cache follows only a write
  /// that succeeded. An empty value or the value already cached writes nothing.
  void setMetaValue(const std::string& key, const std::string& value);
  /// Writes the record, then re-reads the cache from the storage (also when the write failed).
  void setMetaInformation(const MetaInformation& metaInformation);
  /// Removes the key in the storage, then re-reads the cache.
  void removeMetaValue(const std::string& key);

  /// True while the storage lists the object as being removed.
  bool isRemoved() const;
  void setRemoved(bool removed);
  /// True while the object is still present in the storage.
  bool exists() const;

  friend bool operator==(const StorageObject& a, const StorageObject& b) { return a.id_ == b.id_; }
  friend bool operator!=(const StorageObject& a, const StorageObject& b) { return a.id_ != b.id_; }

protected:
  /// For subclass constructors only, before the object is shared.
  void setType(const std::string& type) { type_ = type; }
  /// The storage, or the library's assertion when it is gone.
  std::shared_ptr<IStorage> requireStorage() const;

private:
  std::weak_ptr<IStorage> storage_;
  mutable std::mutex storageReferenceMutex_;  // guards storage_ only; never held while calling out
  std::string id_;
  std::string type_;
  MetaInformation metaInformation_;
  mutable std::recursive_mutex mutex_;
};

using StorageObjectPtr = std::shared_ptr<StorageObject>;

}  // namespace tavri::ms
