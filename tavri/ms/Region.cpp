#include "tavri/ms/Region.h"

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
  return std::vector<std::shared_ptr<AbstractRegion>>(subRegions.begin(), subRegions.end());
}

}  // namespace tavri::ms
