#include "tavri/ms/storage/migration/AttributeRegionMigration.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/regiongraph/RegionGraph.h"

namespace tavri::ms::storage::migration {

AttributeRegionMigration::AttributeRegionMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage), predefined_(storage_), kinds_{PredefinedAttribute::DATE} {}

bool AttributeRegionMigration::apply() {
  for (const PredefinedAttribute kind : kinds_) {
    auto attribute = predefined_.find(kind);
    const bool resumed = attribute != nullptr;
    if (resumed && !hasRegionsWithoutValue(*attribute)) continue;
    if (!attribute) attribute = predefined_.create(kind);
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
  }
  return true;
}

bool AttributeRegionMigration::isNeeded() {
  for (const PredefinedAttribute kind : kinds_) {
    const auto attribute = predefined_.find(kind);
    if (!attribute || hasRegionsWithoutValue(*attribute)) return true;
  }
  return false;
}

bool AttributeRegionMigration::hasRegionsWithoutValue(const AttributeRegion& attribute) const {
  // A user's attribute of the name is left as it is.
  if (!attribute.hasFlag(PREDEFINED)) return false;
  // Counted in the region graph the storage keeps in memory: each region carries at most one
  // value of the attribute, and reading every region's tags would cost the opening its time.
  std::lock_guard<std::recursive_mutex> lock(storage_->getMutex());
  const auto graph = storage_->getRegionGraph();
  if (!graph) return false;
  std::size_t regions = 0;
  for (regiongraph::RegionGraph::Node node = 0; node < graph->getNodeCount(); ++node) {
    if (graph->isRegionType(node, regiongraph::RegionType::Region)) ++regions;
  }
  std::size_t valued = 0;
  if (graph->hasNode(attribute)) {
    for (const auto value : graph->getChildNodes(graph->getNode(attribute), regiongraph::EdgeType::IS_PARENT)) {
      valued += graph->getParentNodes(value, regiongraph::EdgeType::HAS_VALUE).size();
    }
  }
  return valued < regions;
}

void AttributeRegionMigration::collectRegions(const std::shared_ptr<Region>& region,
                                              std::vector<std::shared_ptr<Region>>& regions) {
  regions.push_back(region);
  for (const auto& sub : region->getSubRegions()) collectRegions(sub, regions);
}

}  // namespace tavri::ms::storage::migration
