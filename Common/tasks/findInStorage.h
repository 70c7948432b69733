#pragma once

#include <memory>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"

/// The object of `storage` with the id of `object`, typed as the caller's pointer: how a task
/// finds its inputs in its snapshot, and its results' places in the project. None for none, for
/// an id the storage does not hold, and for an object of another type there.
template <typename T>
std::shared_ptr<T> findInStorage(const std::shared_ptr<tavri::ms::IStorage>& storage,
                                 const std::shared_ptr<T>& object) {
  if (!storage || !object) return nullptr;
  return std::dynamic_pointer_cast<T>(storage->getObject(object->getId()));
}
