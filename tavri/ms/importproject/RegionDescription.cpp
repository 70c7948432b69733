/*
 * Copies a source's region tree into plain values that no longer depend on the source, and
 * compares such trees by id, name, ignore flag and children in order.
 */
#include "tavri/ms/importproject/RegionDescription.h"

#include "tavri/ms/importer/Region.h"

namespace tavri::ms::importproject {

RegionDescription::RegionDescription(std::string id) : id_(std::move(id)) {}

RegionDescription::RegionDescription(const importer::Region& region)
    : id_(region.getInitialName()), name_(region.getName()), ignore_(region.getIgnore() != 0) {
  // Constructs each child through this same constructor, so all levels are copied.
  for (const auto& child : region.getChildren()) children_.emplace_back(*child);
}

bool RegionDescription::operator==(const RegionDescription& other) const {
  return id_ == other.id_ && name_ == other.name_ && ignore_ == other.ignore_ && children_ == other.children_;
}

}  // namespace tavri::ms::importproject
