#include "tavri/ms/storage/migration/AttributeRegionPolygonMigration.h"

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/PolygonSet.h"

namespace tavri::ms::storage::migration {

namespace {

bool attributeRegionPolygonsMissing(const AttributeRegion& attribute) {
  return attribute.getPolygons().empty() && !attribute.getValues().empty();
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
