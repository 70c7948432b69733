#include "tavri/ms/AttributeValueRegion.h"

#include <map>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueString.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/utils/TimeStamp.h"

namespace tavri::ms {

AttributeValueRegion::AttributeValueRegion(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : AbstractRegion(storage, id) {
  setType("AttributeValueRegion");
  parent_ = std::dynamic_pointer_cast<AttributeRegion>(storage->getParentRegion(*this));
  TAVRI_ASSERT_NOT_NULL(parent_);
}

std::vector<std::shared_ptr<Region>> AttributeValueRegion::getRegions() const {
  return requireStorage()->getValueRegions(*this);
}

void AttributeValueRegion::setName(const std::string& name) {
  AbstractRegion::setName(name);
  TAVRI_ASSERT_NOT_NULL(parent_);
  parent_->mergeDuplicateValues();
}

void AttributeValueRegion::setStorage(const std::shared_ptr<IStorage>& storage) {
  AbstractRegion::setStorage(storage);
  if (parent_) parent_->setStorage(storage);
}

AttributeValuePtr AttributeValueRegion::getValue() const {
  TAVRI_ASSERT_NOT_NULL(parent_);
  try {
    return createAttributeValue(parent_->getValueType(), getName().toString());
  } catch (const std::exception&) {
    return std::make_shared<AttributeValueString>("-- invalid --");
  }
}

void AttributeValueRegion::setValue(const AttributeValuePtr& value) {
  TAVRI_ASSERT_NOT_NULL(parent_);
  TAVRI_ASSERT_NOT_NULL(value);
  if (!parent_->hasFlag(VALUE_EDITABLE)) {
    throw std::runtime_error("Value of attribute " + parent_->getName().toString() + " cannot be edited.");
  }
  setName(value->toString());
}

bool AttributeValueRegion::canAddRegion(const Region& region) const { return parent_->canAddRegion(region); }

bool AttributeValueRegion::addRegion(const std::shared_ptr<Region>& region) {
  TAVRI_ASSERT_NOT_NULL(region);
  if (!canAddRegion(*region)) return false;
  if (isRemoved()) return false;
  const std::string& key = parent_->getMetaKey();
  if (region->hasMetaValue(key)) {
    if (region->getMetaValue(key) == getId()) return true;
    if (const auto former = parent_->getValueOfRegion(*region, false)) former->removeRegion(region);
  }
  const auto storage = requireStorage();
  storage->addValueRegion(*this, *region);
  region->setMetaValue(key, getId());
  addRegionPolygons(*region);
  parent_->addRegionPolygons(*region);
  invalidateDerivedData();
  return true;
}

void AttributeValueRegion::addRegions(const std::vector<std::shared_ptr<Region>>& regions) {
  if (isRemoved()) return;
  const auto storage = requireStorage();
  const std::string& key = parent_->getMetaKey();
  std::map<std::string, std::vector<std::shared_ptr<Region>>> byFormerValue;
  for (const auto& region : regions) {
    TAVRI_ASSERT_NOT_NULL(region);
    const std::string former = region->getMetaValue(key);
    if (!former.empty() && former != getId()) byFormerValue[former].push_back(region);
  }
  for (const auto& group : byFormerValue) {
    if (const auto former = std::dynamic_pointer_cast<AttributeValueRegion>(storage->getObject(group.first))) {
      former->removeRegions(group.second);
    }
  }
  PolygonSet polygons = getPolygons();
  for (const auto& region : regions) {
    if (!canAddRegion(*region)) continue;
    storage->addValueRegion(*this, *region);
    region->setMetaValue(key, getId());
    polygons.unite(region->getPolygons());
  }
  storage->setPolygons(*this, polygons);
  parent_->addRegionPolygons(*this);
  invalidateDerivedData();
}

void AttributeValueRegion::removeRegion(const std::shared_ptr<Region>& region) {
  TAVRI_ASSERT_NOT_NULL(region);
  const std::string& key = parent_->getMetaKey();
  // A region that carries another value of the attribute keeps it.
  if (region->getMetaValue(key) != getId()) return;
  region->removeMetaValue(key);
  requireStorage()->removeValueRegion(*this, *region);
  recomputePolygons();
  invalidateDerivedData();
}

void AttributeValueRegion::removeRegions(const std::vector<std::shared_ptr<Region>>& regions) {
  const auto storage = requireStorage();
  const std::string& key = parent_->getMetaKey();
  for (const auto& region : regions) {
    TAVRI_ASSERT_NOT_NULL(region);
    if (region->getMetaValue(key) == getId()) region->removeMetaValue(key);
    storage->removeValueRegion(*this, *region);
  }
  recomputePolygons();
  invalidateDerivedData();
}

void AttributeValueRegion::recomputePolygons() {
  if (!isRemoved() && !requireStorage()->deferOutline(*this)) setPolygons(unitePolygonsOfRegions(getChildren()));
  parent_->recomputePolygons();
}

void AttributeValueRegion::addRegionPolygons(const AbstractRegion& region) {
  // Within a bulk change the close unites every region once instead.
  if (requireStorage()->deferOutline(*this)) return;
  PolygonSet polygons = getPolygons();
  polygons.unite(region.getPolygons());
  setPolygons(polygons);
}

void AttributeValueRegion::invalidateGeometry() {
  if (!isRemoved()) {
    for (const char* key : {"Area", "Rasters"}) {
      if (hasMetaValue(key)) removeMetaValue(key);
    }
  }
  parent_->invalidateGeometry();
}

void AttributeValueRegion::removeMeanSpectra() {
  removeStoredMeanSpectra();
  parent_->removeMeanSpectra();
}

void AttributeValueRegion::touchDate() {
  if (!isRemoved()) setMetaValue("Date", utils::getTimeStamp());
  parent_->touchDate();
}

void AttributeValueRegion::invalidateDerivedData() {
  invalidateGeometry();
  touchDate();
  removeMeanSpectra();
}

std::vector<std::shared_ptr<AbstractRegion>> AttributeValueRegion::getChildren() const {
  const auto regions = getRegions();
  return std::vector<std::shared_ptr<AbstractRegion>>(regions.begin(), regions.end());
}

SpotList AttributeValueRegion::getSpots() const {
  SpotList spots;
  for (const auto& region : getRegions()) {
    if (region) spots.add(region->getSpots().toVector());
  }
  return spots;
}

std::shared_ptr<const SpotList> AttributeValueRegion::getSharedSpots() const {
  return std::make_shared<const SpotList>(getSpots());
}

}  // namespace tavri::ms
