#include "tavri/ms/storage/migration/AttributeRegionMigration.h"

#include <algorithm>
#include <string>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

namespace tavri::ms::storage::migration {

AttributeRegionMigration::AttributeRegionMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage), predefined_(storage_), kinds_{PredefinedAttribute::DATE} {}

bool AttributeRegionMigration::apply() {
  for (const PredefinedAttribute kind : kinds_) {
    auto attribute = predefined_.find(kind);
    const bool resumed = attribute != nullptr;
    if (resumed && !PredefinedAttributeRegions::isUnfinished(*attribute)) continue;
    // The attribute's last tag follows the values: an update that stops half way is done again.
    if (!attribute) attribute = predefined_.createUnfinished(kind);
    std::vector<std::shared_ptr<Region>> regions;
    collectRegions(storage_->getRootRegion(), regions);
    if (resumed) {
      const std::string& key = attribute->getMetaKey();
      regions.erase(std::remove_if(regions.begin(), regions.end(),
                                   [&key](const std::shared_ptr<Region>& region) { return region->hasMetaValue(key); }),
                    regions.end());
    }
    // One write of all the values: a project of many regions is opened in the time of a few.
    addPredefinedValueToRegions(regions, attribute);
    PredefinedAttributeRegions::finish(*attribute);
  }
  return true;
}

bool AttributeRegionMigration::isNeeded() {
  for (const PredefinedAttribute kind : kinds_) {
    const auto attribute = predefined_.find(kind);
    if (!attribute || PredefinedAttributeRegions::isUnfinished(*attribute)) return true;
  }
  return false;
}

void AttributeRegionMigration::collectRegions(const std::shared_ptr<Region>& region,
                                              std::vector<std::shared_ptr<Region>>& regions) {
  regions.push_back(region);
  for (const auto& sub : region->getSubRegions()) collectRegions(sub, regions);
}

}  // namespace tavri::ms::storage::migration
