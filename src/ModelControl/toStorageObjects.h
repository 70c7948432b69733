#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/StorageObject.h"

/// The same objects, in the same order, as plain stored-object pointers.
template <class T>
std::vector<tavri::ms::StorageObjectPtr> toStorageObjects(const std::vector<std::shared_ptr<T>>& objects) {
  return std::vector<tavri::ms::StorageObjectPtr>(objects.begin(), objects.end());
}
