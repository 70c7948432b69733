/*
 * Scans the whole region list after a relevant storage update and drops the models whose region is
 * null or no longer exists.
 */
#include "src/ModelBehavior/RegionModelCleanup.h"

#include "src/Model/RegionModel.h"
#include "tavri/ms/AbstractRegion.h"

RegionModelCleanup::RegionModelCleanup(TavriLabModel* model, QObject* parent) : QObject(parent), model_(model) {
  connect(model_, &TavriLabModel::storageUpdated, this, &RegionModelCleanup::cleanupRegionModels);
}

RegionModelCleanup::~RegionModelCleanup() = default;

void RegionModelCleanup::cleanupRegionModels(std::string, std::string type, TavriLabModel::StorageUpdateType ut) {
  const bool regionRemoved = ut == TavriLabModel::REMOVED && type == "Region";
  if (!regionRemoved && ut != TavriLabModel::GLOBAL) return;
  auto& regions = model_->getRegions();
  // The index advances only past a kept entry: after removeAt(1) the former entry 2 stands at 1
  // and must be checked next.
  for (int i = 0; i < static_cast<int>(regions.size());) {
    const auto region = regions.at(i)->getRegion();
    if (!region || !region->exists()) {
      regions.removeAt(i);
    } else {
      ++i;
    }
  }
}
