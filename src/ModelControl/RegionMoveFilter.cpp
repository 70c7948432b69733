/*
 * Refuses candidate parents with a set of ids that grows while the tree is walked from the top
 * down.
 */
#include "src/ModelControl/RegionMoveFilter.h"

#include <utility>

#include "tavri/ms/Region.h"

RegionMoveFilter::RegionMoveFilter(const std::vector<tavri::ms::AbstractRegionPtr>& moved, tavri::ms::SpotList spots)
    : spots_(std::move(spots)) {
  for (const auto& region : moved) {
    if (region) excluded_.insert(region->getId());
  }
}

bool RegionMoveFilter::operator()(const tavri::ms::StorageObjectPtr& object) {
  const auto region = std::dynamic_pointer_cast<tavri::ms::Region>(object);
  if (!region) return true;
  if (excluded_.count(region->getId()) != 0) return true;
  const auto parent = region->getParent();
  if (parent && excluded_.count(parent->getId()) != 0) {
    // Recording the child lets its own children be refused next: with A moved, B under A is added,
    // then C under B matches B.
    excluded_.insert(region->getId());
    return true;
  }
  return !region->getSpots().includesAll(spots_);
}
