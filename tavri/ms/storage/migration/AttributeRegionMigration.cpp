#include "tavri/ms/storage/migration/AttributeRegionMigration.h"

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

namespace tavri::ms::storage::migration {

AttributeRegionMigration::AttributeRegionMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage), predefined_(storage_), kinds_{PredefinedAttribute::DATE} {}

bool AttributeRegionMigration::apply() {
  for (const PredefinedAttribute kind : kinds_) addValues(storage_->getRootRegion(), predefined_.getOrCreate(kind));
  return true;
}

bool AttributeRegionMigration::isNeeded() {
  for (const PredefinedAttribute kind : kinds_) {
    if (!predefined_.find(kind)) return true;
  }
  return false;
}

void AttributeRegionMigration::addValues(const std::shared_ptr<Region>& region,
                                         const std::shared_ptr<AttributeRegion>& attribute) {
  addPredefinedValue(region, attribute);
  for (const auto& sub : region->getSubRegions()) addValues(sub, attribute);
}

}  // namespace tavri::ms::storage::migration
