/*
 * Gives a region its place in the tree by passing each request to the storage, which holds the
 * parent and child links; no child list is kept here. Creating a sub-region takes three ordered
 * steps: check the name, add the region, then attach its date.
 */
#include "tavri/ms/Region.h"

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegionPredefined.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

Region::Region(const std::shared_ptr<IStorage>& storage, const std::string& id) : AbstractRegion(storage, id) {
  setType("Region");
}

std::vector<std::shared_ptr<Region>> Region::getSubRegions() const {
  return requireStorage()->getChildRegions(*this);
}

std::vector<std::shared_ptr<AbstractRegion>> Region::getChildren() const {
  const auto subRegions = getSubRegions();
  // A vector of Region pointers does not convert to one of base pointers, so a new vector is
  // filled; both share ownership of the same objects.
  return std::vector<std::shared_ptr<AbstractRegion>>(subRegions.begin(), subRegions.end());
}

std::shared_ptr<Region> Region::createSubRegion(const std::string& name, const SpotList& spots) {
  // Must stay ahead of addRegion, so that a refused name leaves no region behind.
  const ObjectName regionName(name);
  const auto storage = requireStorage();
  auto region = storage->addRegion(*this, regionName, spots.toVector());
  PredefinedAttributeRegions(storage).addPredefinedValues(region, PredefinedAttribute::DATE);
  return region;
}

std::shared_ptr<Region> Region::createSubRegionWithPolygons(const std::string& name, const SpotList& spots,
                                                            const PolygonSet& polygons) {
  const ObjectName regionName(name);
  const auto storage = requireStorage();
  auto region = storage->addRegion(*this, regionName, spots.toVector(), polygons);
  // Needs the region just returned by the storage, so it cannot come earlier.
  PredefinedAttributeRegions(storage).addPredefinedValues(region, PredefinedAttribute::DATE);
  return region;
}

void Region::moveRegionHere(const std::shared_ptr<Region>& region) {
  TAVRI_ASSERT_NOT_NULL(region);
  requireStorage()->moveRegion(*this, *region);
}

}  // namespace tavri::ms
