/*
 * Runs the object-level updates over one shared storage, in the order in which the constructor
 * adds them. Whether work is left is asked of the steps on each call and not remembered here.
 */
#include "tavri/ms/storage/migration/StorageMigration.h"

#include "tavri/Assert.h"
#include "tavri/ms/storage/migration/AttributeRegionMigration.h"
#include "tavri/ms/storage/migration/AttributeRegionPolygonMigration.h"
#include "tavri/ms/storage/migration/TargetNormValueMigration.h"

namespace tavri::ms::storage::migration {

StorageMigration::StorageMigration(const std::shared_ptr<IStorage>& storage) : storage_(storage) {
  TAVRI_ASSERT_NOT_NULL(storage);
  steps_.push_back(std::make_shared<AttributeRegionMigration>(storage));
  // Comes after the predefined attributes, so that attributes created by that step are examined
  // for outlines in the same run.
  steps_.push_back(std::make_shared<AttributeRegionPolygonMigration>(storage));
  steps_.push_back(std::make_shared<TargetNormValueMigration>(storage));
}

bool StorageMigration::isNeeded() {
  for (const auto& step : steps_) {
    if (step->isNeeded()) return true;
  }
  return false;
}

bool StorageMigration::run() {
  for (const auto& step : steps_) {
    // Steps applied before a failure are not undone; a later run asks each step again and passes
    // over those with nothing left to do.
    if (step->isNeeded() && !step->apply()) return false;
  }
  return true;
}

}  // namespace tavri::ms::storage::migration
