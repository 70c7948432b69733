/*
 * Copies a project's region structure out of the storage into a new region graph. The region tree
 * is walked first, from the root down, and each region's node is remembered by id in mapping_. The
 * attribute regions follow, and last the links between values and regions, which find their region
 * nodes in mapping_ and so need the finished walk. The graph is created in the constructor, so a
 * second build would add to the same one.
 */
#include "tavri/ms/regiongraph/RegionGraphFromStorageBuilder.h"

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::regiongraph {

namespace {

const utils::Logger& regionGraphBuilderLogger() {
  // A function-local static is constructed once, at the first call, and then shared by all
  // builders.
  static const utils::Logger logger("RegionGraphFromStorageBuilder");
  return logger;
}

}  // namespace

RegionGraphFromStorageBuilder::RegionGraphFromStorageBuilder(const std::shared_ptr<IStorage>& storage)
    : storage_(storage), graph_(std::make_shared<RegionGraph>()) {
  TAVRI_ASSERT_NOT_NULL(storage);
}

std::shared_ptr<RegionGraph> RegionGraphFromStorageBuilder::build() {
  addRootRegion();
  addAttributeRegions();
  addAttributeValues();
  return graph_;
}

void RegionGraphFromStorageBuilder::addRootRegion() {
  const auto parent = storage_->getRootRegion();
  TAVRI_ASSERT_NOT_NULL(parent);
  // The root has to be in mapping_ before the descent, because each sub-region asks for its
  // parent's node by id.
  addMapping(*parent, graph_->addRootRegion(*parent));
  addSubRegions(parent);
}

void RegionGraphFromStorageBuilder::addSubRegions(const std::shared_ptr<Region>& parent) {
  TAVRI_ASSERT_NOT_NULL(parent);
  for (const auto& region : parent->getSubRegions()) addSubRegion(parent, region);
}

void RegionGraphFromStorageBuilder::addSubRegion(const std::shared_ptr<Region>& parent,
                                                 const std::shared_ptr<Region>& region) {
  TAVRI_ASSERT_NOT_NULL(parent);
  TAVRI_ASSERT_NOT_NULL(region);
  // The region is mapped before its own children are visited. With root, A and B nested in that
  // order, A's entry is there when B looks up its parent.
  addMapping(*region, graph_->addRegion(getMappedNode(*parent), region->getId()));
  addSubRegions(region);
}

// Nodes are keyed by id and not by object address, so another Region object with the same id finds
// the same node. A repeated id overwrites the earlier node.
void RegionGraphFromStorageBuilder::addMapping(const Region& region, Node node) { mapping_[region.getId()] = node; }

RegionGraphFromStorageBuilder::Node RegionGraphFromStorageBuilder::getMappedNode(const Region& region) const {
  const auto found = mapping_.find(region.getId());
  // Reached when a value links to a region that the walk from the root did not meet.
  if (found == mapping_.end()) TAVRI_FAIL("Region node not found.");
  return found->second;
}

void RegionGraphFromStorageBuilder::addAttributeRegions() {
  for (const auto& attribute : storage_->getAttributeRegions()) graph_->addAttributeRegion(*attribute);
}

void RegionGraphFromStorageBuilder::addAttributeValues() {
  for (const auto& attribute : storage_->getAttributeRegions()) {
    for (const auto& value : attribute->getValues()) {
      for (const auto& region : value->getRegions()) {
        // A member link whose region was removed by other means carries nothing.
        if (!region) {
          regionGraphBuilderLogger().warning() << "Value " << value->getId() << " links to a region that no longer exists";
          continue;
        }
        // One call is made per pair of value and region, so a value linked to three existing
        // regions is added three times, each time to another node.
        graph_->addValueToRegion(getMappedNode(*region), *value);
      }
    }
  }
}

}  // namespace tavri::ms::regiongraph
