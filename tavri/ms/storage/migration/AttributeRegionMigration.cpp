#include "tavri/ms/storage/migration/AttributeRegionMigration.h"

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

namespace tavri::ms::storage::migration {

AttributeRegionMigration::AttributeRegionMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage), predefined_(storage_), kinds_{PredefinedAttribute::DATE} {}

bool AttributeRegionMigration::apply() {
  for (const PredefinedAttribute kind : kinds_) {
    const auto attribute = predefined_.getOrCreate(kind);
    std::vector<std::shared_ptr<Region>> regions;
    collectRegions(storage_->getRootRegion(), regions);
    // One write of all the values: a project of many regions is opened in the time of a few.
    addPredefinedValueToRegions(regions, attribute);
  }
  return true;
}

bool AttributeRegionMigration::isNeeded() {
  for (const PredefinedAttribute kind : kinds_) {
    if (!predefined_.find(kind)) return true;
  }
  return false;
}

void AttributeRegionMigration::collectRegions(const std::shared_ptr<Region>& region,
                                              std::vector<std::shared_ptr<Region>>& regions) {
  regions.push_back(region);
  for (const auto& sub : region->getSubRegions()) collectRegions(sub, regions);
}

}  // namespace tavri::ms::storage::migration
