// The region and attribute editing of the storage: the outline-making form of addRegion,
// moving regions and what a removal takes with it.
#include <algorithm>
#include <map>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/regiongraph/RegionGraphCommands.h"

namespace tavri::ms {

std::shared_ptr<Region> IStorage::addRegion(const Region& parent, const ObjectName& name,
                                            const std::vector<std::uint64_t>& spots) {
  const PolygonSet outline = polygonsFromSpots(getRegistration(), SpotList(spots));
  return addRegion(parent, name, spots, outline);
}

void IStorage::moveRegion(const Region& newParent, const Region& region) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  regiongraph::RegionGraphCommands commands(regionGraph_);
  // A refused move must change nothing: the value upkeep below writes to the project.
  commands.checkMoveRegion(newParent, region);
  // The storage's own handles carry the current meta information.
  const auto moved = std::dynamic_pointer_cast<Region>(getObject(region.getId()));
  const auto target = std::dynamic_pointer_cast<Region>(getObject(newParent.getId()));
  TAVRI_ASSERT_NOT_NULL(moved);
  TAVRI_ASSERT_NOT_NULL(target);

  // Values of inheritable attributes that the new place decides leave the moved subtree.
  std::vector<std::shared_ptr<AttributeRegion>> decided;
  for (const auto& attribute : AttributeRegion::getAttributesOfRegion(*target, true)) {
    if (attribute->hasFlag(INHERITABLE)) decided.push_back(attribute);
  }

  // What the region inherits at its old place, by attribute id.
  const auto own = AttributeRegion::getAttributesOfRegion(*moved, false);
  std::map<std::string, std::shared_ptr<AttributeRegion>> inherited;
  for (const auto& attribute : AttributeRegion::getAttributesOfRegion(*moved, true)) {
    const bool isOwn = std::any_of(own.begin(), own.end(), [&](const auto& o) { return o->getId() == attribute->getId(); });
    if (!isOwn) inherited.emplace(attribute->getId(), attribute);
  }
  std::vector<std::shared_ptr<AttributeValueRegion>> inheritedValues;
  for (const auto& entry : inherited) inheritedValues.push_back(entry.second->getValueOfRegion(*moved, true));

  // The file first: when it refuses the move, neither the graph nor any value has changed yet.
  doMoveRegion(*target, *moved);
  commands.moveRegion(*target, *moved);
  emitObjectSignal(objectRemoved, *moved);
  emitObjectSignal(objectAdded, *moved);

  dropOwnValues(*moved, decided);
  // The region keeps what it inherited, unless its new place decides otherwise.
  for (const auto& value : inheritedValues) {
    if (value) value->addRegion(moved);
  }
}

void IStorage::dropOwnValues(const Region& region, const std::vector<std::shared_ptr<AttributeRegion>>& attributes) {
  const auto current = std::dynamic_pointer_cast<Region>(getObject(region.getId()));
  if (!current) return;
  for (const auto& attribute : attributes) {
    if (const auto value = attribute->getValueOfRegion(*current, false)) value->removeRegion(current);
  }
  for (const auto& subRegion : current->getSubRegions()) {
    if (subRegion) dropOwnValues(*subRegion, attributes);
  }
}

void IStorage::removeDependants(const StorageObject& object) {
  if (const auto* region = dynamic_cast<const Region*>(&object)) {
    removeRegionDependants(*region);
  } else if (dynamic_cast<const AttributeValueRegion*>(&object) != nullptr) {
    regiongraph::RegionGraphCommands commands(regionGraph_);
    const auto value = std::dynamic_pointer_cast<AttributeValueRegion>(getObject(object.getId()));
    if (!value) return;
    std::vector<std::shared_ptr<Region>> regions;
    for (const auto& member : value->getRegions()) {
      if (member) regions.push_back(member);
    }
    value->removeRegions(regions);
    commands.removeAttributeValueRegion(*value);
  } else if (const auto* attribute = dynamic_cast<const AttributeRegion*>(&object)) {
    regiongraph::RegionGraphCommands commands(regionGraph_);
    for (const auto& value : attribute->getValues()) removeObject(*value);
    commands.removeAttributeRegion(*attribute);
  }
}

void IStorage::removeRegionDependants(const Region& region) {
  regiongraph::RegionGraphCommands commands(regionGraph_);
  for (const auto& subRegion : region.getSubRegions()) {
    if (subRegion) removeObject(*subRegion);
  }
  if (const auto current = std::dynamic_pointer_cast<Region>(getObject(region.getId()))) {
    dropOwnValues(*current, AttributeRegion::getAttributesOfRegion(*current, false));
  }
  commands.removeRegion(region);
}

}  // namespace tavri::ms
