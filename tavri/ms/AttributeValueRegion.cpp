#include "tavri/ms/AttributeValueRegion.h"

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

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

}  // namespace tavri::ms
