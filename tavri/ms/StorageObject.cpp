#include "tavri/ms/StorageObject.h"

#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

StorageObject::StorageObject(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : storage_(storage), id_(id) {
  TAVRI_ASSERT_NOT_NULL(storage);
  metaInformation_ = storage->getMetaInformation(*this);
}

StorageObject::StorageObject(const StorageObject& other) {
  std::lock_guard<std::recursive_mutex> lock(other.mutex_);
  storage_ = other.getStorage();
  id_ = other.id_;
  type_ = other.type_;
  metaInformation_ = other.metaInformation_;
}

StorageObject::~StorageObject() = default;

ObjectName StorageObject::getName() const { return requireStorage()->getName(*this); }

void StorageObject::setName(const std::string& name) {
  const ObjectName newName(name);
  requireStorage()->renameObject(*this, newName);
}

std::shared_ptr<IStorage> StorageObject::getStorage() const {
  std::lock_guard<std::mutex> lock(storageReferenceMutex_);
  return storage_.lock();
}

void StorageObject::setStorage(const std::shared_ptr<IStorage>& storage) {
  std::lock_guard<std::mutex> lock(storageReferenceMutex_);
  storage_ = storage;
}

std::shared_ptr<IStorage> StorageObject::requireStorage() const {
  auto storage = getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);
  return storage;
}

MetaInformation StorageObject::getMetaInformation() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return metaInformation_;
}

std::string StorageObject::getMetaValue(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto& values = metaInformation_.getValues();
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

bool StorageObject::hasMetaValue(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return metaInformation_.getValues().count(key) != 0;
}

std::vector<std::string> StorageObject::getMetaKeys() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(metaInformation_.getValues().size());
  for (const auto& entry : metaInformation_.getValues()) keys.push_back(entry.first);
  return keys;
}

void StorageObject::setMetaValue(const std::string& key, const std::string& value) {
  const auto storage = requireStorage();
  // The storage's mutex before the object's: storage operations that write meta values of
  // other objects (moving and removing regions) hold the storage's mutex already.
  std::lock_guard<std::recursive_mutex> storageLock(storage->getMutex());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (value.empty() || getMetaValue(key) == value) return;
  // Slots of the change signal see the new value; a failed write restores the old cache.
  auto values = metaInformation_.getValues();
  values[key] = value;
  MetaInformation previous(std::move(values));
  std::swap(previous, metaInformation_);
  try {
    storage->setMetaValue(*this, key, value);
  } catch (...) {
    metaInformation_ = previous;
    throw;
  }
}

void StorageObject::setMetaInformation(const MetaInformation& metaInformation) {
  const auto storage = requireStorage();
  std::lock_guard<std::recursive_mutex> storageLock(storage->getMutex());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  try {
    storage->setMetaInformation(*this, metaInformation);
  } catch (...) {
    // Some entries may have been written: show what the file holds.
    metaInformation_ = storage->getMetaInformation(*this);
    throw;
  }
  metaInformation_ = storage->getMetaInformation(*this);
}

void StorageObject::removeMetaValue(const std::string& key) {
  const auto storage = requireStorage();
  std::lock_guard<std::recursive_mutex> storageLock(storage->getMutex());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  storage->removeMetaValue(*this, key);
  metaInformation_ = storage->getMetaInformation(*this);
}

bool StorageObject::isRemoved() const { return requireStorage()->isRemoved(*this); }

void StorageObject::setRemoved(bool removed) { requireStorage()->setRemoved(*this, removed); }

bool StorageObject::exists() const { return requireStorage()->containsObject(*this); }

}  // namespace tavri::ms
