#include "tavri/ms/storage/migration/AttributeRegionPolygonMigration.h"

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/PolygonSet.h"

namespace tavri::ms::storage::migration {

namespace {

// Regions without outlines leave the union empty: recomputing would rewrite every value's
// polygons on each open and the step would never be done.
bool attributeRegionPolygonsMissing(const AttributeRegion& attribute) {
  if (!attribute.getPolygons().empty()) return false;
  for (const auto& value : attribute.getValues()) {
    for (const auto& region : value->getChildren()) {
      if (!region->getPolygons().empty()) return true;
    }
  }
  return false;
}

}  // namespace

AttributeRegionPolygonMigration::AttributeRegionPolygonMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage) {}

bool AttributeRegionPolygonMigration::apply() {
  for (const auto& attribute : storage_->getAttributeRegions()) {
    if (!attributeRegionPolygonsMissing(*attribute)) continue;
    // Each value's outline, and with it the attribute's own.
    for (const auto& value : attribute->getValues()) value->recomputePolygons();
  }
  return true;
}

bool AttributeRegionPolygonMigration::isNeeded() {
  for (const auto& attribute : storage_->getAttributeRegions()) {
    if (attributeRegionPolygonsMissing(*attribute)) return true;
  }
  return false;
}

}  // namespace tavri::ms::storage::migration
