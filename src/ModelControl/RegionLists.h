#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/AbstractRegion.h"  // for AbstractRegionPtr
#include "tavri/ms/Region.h"          // for RegionPtr
#include "tavri/ms/StorageObject.h"   // for StorageObjectPtr

/// True when both are null or both name the same stored object (by id).
bool isSameStorageObjectNullSafe(const tavri::ms::StorageObjectPtr& a, const tavri::ms::StorageObjectPtr& b);

/// The objects of the first list whose id is not in the second, ordered by id (a null pointer
/// first, equal ids once).
std::vector<tavri::ms::StorageObjectPtr> subtractStorageObjects(const std::vector<tavri::ms::StorageObjectPtr>& first,
                                                                const std::vector<tavri::ms::StorageObjectPtr>& second);

/// The plain regions of the list, in order; attributes, attribute values and nulls are dropped.
std::vector<tavri::ms::RegionPtr> toRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions);
