/*
 * Treats shared pointers as the same object when their ids match, so separate handles to one
 * stored object compare equal.
 */
#include "src/ModelControl/RegionLists.h"

#include <set>

namespace {

struct RegionListsIdOrder {
  bool operator()(const tavri::ms::StorageObjectPtr& a, const tavri::ms::StorageObjectPtr& b) const {
    // Null sorts before any object and two nulls are equivalent, the strict weak ordering std::set
    // needs: (null, x) is true, (x, null) and (null, null) are false.
    if (!a || !b) return !a && b;
    return a->getId() < b->getId();
  }
};

}  // namespace

bool isSameStorageObjectNullSafe(const tavri::ms::StorageObjectPtr& a, const tavri::ms::StorageObjectPtr& b) {
  if (!a || !b) return !a && !b;
  return a->getId() == b->getId();
}

std::vector<tavri::ms::StorageObjectPtr> subtractStorageObjects(const std::vector<tavri::ms::StorageObjectPtr>& first,
                                                                const std::vector<tavri::ms::StorageObjectPtr>& second) {
  // Both sets compare by id, not address: ids {b, a, b} minus {c, a} leave a single b.
  const std::set<tavri::ms::StorageObjectPtr, RegionListsIdOrder> kept(first.begin(), first.end());
  const std::set<tavri::ms::StorageObjectPtr, RegionListsIdOrder> removed(second.begin(), second.end());
  std::vector<tavri::ms::StorageObjectPtr> result;
  for (const auto& object : kept) {
    if (removed.count(object) == 0) result.push_back(object);
  }
  return result;
}

std::vector<tavri::ms::RegionPtr> toRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  std::vector<tavri::ms::RegionPtr> result;
  for (const auto& region : regions) {
    if (auto plain = std::dynamic_pointer_cast<tavri::ms::Region>(region)) result.push_back(plain);
  }
  return result;
}
