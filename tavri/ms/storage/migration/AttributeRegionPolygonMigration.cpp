#include "tavri/ms/storage/migration/AttributeRegionPolygonMigration.h"

#include <mutex>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/regiongraph/RegionGraph.h"

namespace tavri::ms::storage::migration {

namespace {

// The regions carrying the value, from the region graph the storage keeps in memory: asking the
// storage reads every member link again, one dataset per region, on each opening. Without a
// graph, the stored links; a link to a region that is gone gives an empty entry.
std::vector<std::shared_ptr<AbstractRegion>> attributeRegionPolygonMembers(IStorage& storage,
                                                                          const AttributeValueRegion& value) {
  std::lock_guard<std::recursive_mutex> lock(storage.getMutex());
  const auto graph = storage.getRegionGraph();
  if (!graph || !graph->hasNode(value)) return value.getChildren();
  std::vector<std::shared_ptr<AbstractRegion>> regions;
  for (const auto node : graph->getParentNodes(graph->getNode(value), regiongraph::EdgeType::HAS_VALUE)) {
    regions.push_back(graph->getRegion(storage, node));
  }
  return regions;
}

// Regions without outlines leave the union empty: recomputing would rewrite every value's
// polygons on each open and the step would never be done.
bool attributeRegionPolygonsMissing(IStorage& storage, const AttributeRegion& attribute) {
  if (!attribute.getPolygons().empty()) return false;
  for (const auto& value : attribute.getValues()) {
    for (const auto& region : attributeRegionPolygonMembers(storage, *value)) {
      if (region && !region->getPolygons().empty()) return true;
    }
  }
  return false;
}

}  // namespace

AttributeRegionPolygonMigration::AttributeRegionPolygonMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage) {}

bool AttributeRegionPolygonMigration::apply() {
  for (const auto& attribute : storage_->getAttributeRegions()) {
    if (!attributeRegionPolygonsMissing(*storage_, *attribute)) continue;
    // Each value's outline, and with it the attribute's own.
    for (const auto& value : attribute->getValues()) value->recomputePolygons();
  }
  return true;
}

bool AttributeRegionPolygonMigration::isNeeded() {
  for (const auto& attribute : storage_->getAttributeRegions()) {
    if (attributeRegionPolygonsMissing(*storage_, *attribute)) return true;
  }
  return false;
}

}  // namespace tavri::ms::storage::migration
