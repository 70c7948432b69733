/*
 * Answers questions about regions and attributes by walking the graph's typed edges. Upward
 * searches follow one edge type along a chain of single parents, while downward searches follow
 * all edges depth first. Both take the same kind of predicate, made by carriesValueOf, and stop at
 * the first match. Results are nodes, which toRegions and toAttributeRegions turn into storage
 * objects in the same order.
 */
#include "tavri/ms/regiongraph/RegionGraphQuery.h"

#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/regiongraph/AttributeEdgeFilter.h"

namespace tavri::ms::regiongraph {

namespace {

bool everyRegionGraphEdge(const RegionGraph::Edge&) { return true; }

}  // namespace

RegionGraphQuery::RegionGraphQuery(std::shared_ptr<RegionGraph> graph) : graph_(std::move(graph)) {
  // The member is checked because the parameter has already been moved from.
  TAVRI_ASSERT_NOT_NULL(graph_);
}

RegionGraphQuery::RegionGraphQuery(const std::shared_ptr<IStorage>& storage) {
  TAVRI_ASSERT_NOT_NULL(storage);
  // The lock comes before the graph is fetched, so no other thread that honours the mutex can
  // change it in between. The mutex is recursive, so a thread that already holds it can still make
  // a query. It belongs to the storage, which must outlive the query, since no pointer to the
  // storage is kept.
  lock_ = std::unique_lock<std::recursive_mutex>(storage->getMutex());
  graph_ = storage->getRegionGraph();
  TAVRI_ASSERT_NOT_NULL(graph_);
}

std::optional<RegionGraphQuery::Node> RegionGraphQuery::getParent(const StorageObject& region) const {
  const auto parents = graph_->getParentNodes(graph_->getNode(region), EdgeType::HAS_SUBREGION);
  // No parent and several parents give the same empty result, so a caller cannot tell them apart.
  if (parents.size() != 1) return std::nullopt;
  return parents.front();
}

std::vector<RegionGraphQuery::Node> RegionGraphQuery::getChildren(const StorageObject& region) const {
  return graph_->getChildNodes(graph_->getNode(region), EdgeType::HAS_SUBREGION);
}

std::vector<RegionGraphQuery::Node> RegionGraphQuery::getAttributeNodes(const StorageObject& region) const {
  std::vector<Node> attributes;
  // Each value is reached down a HAS_VALUE edge, and its attribute up the IS_PARENT edge. Repeats
  // are kept: a region with two values of one attribute lists that attribute twice.
  for (const Node value : graph_->getChildNodes(graph_->getNode(region), EdgeType::HAS_VALUE)) {
    const auto parent = graph_->getParentNodes(value, EdgeType::IS_PARENT);
    TAVRI_ASSERT(parent.size() == 1, "Each attribute value requires a single parent node.");
    attributes.push_back(parent.front());
  }
  return attributes;
}

std::vector<std::shared_ptr<Region>> RegionGraphQuery::toRegions(const std::vector<Node>& nodes,
                                                                 IStorage& storage) const {
  std::vector<std::shared_ptr<Region>> regions;
  regions.reserve(nodes.size());
  for (const Node node : nodes) regions.push_back(graph_->getRegion(storage, node));
  return regions;
}

std::vector<std::shared_ptr<AttributeRegion>> RegionGraphQuery::toAttributeRegions(
    const std::vector<Node>& nodes, const std::shared_ptr<IStorage>& storage) const {
  std::vector<std::shared_ptr<AttributeRegion>> attributes;
  attributes.reserve(nodes.size());
  for (const Node node : nodes) attributes.push_back(graph_->getAttributeRegion(storage, node));
  return attributes;
}

RegionGraphQuery::NodePredicate RegionGraphQuery::carriesValueOf(const AttributeRegion& attribute) const {
  const AttributeEdgeFilter filter(graph_, attribute);
  // The filter is copied into the predicate but the query is captured by pointer, so the predicate
  // must not outlive this query.
  return [this, filter](Node node) { return !graph_->getChildNodes(node, filter).empty(); };
}

bool RegionGraphQuery::hasValueInAncestors(const StorageObject& region, const AttributeRegion& attribute) const {
  return hasValueInAncestors(graph_->getNode(region), attribute);
}

bool RegionGraphQuery::hasValueInAncestors(Node region, const AttributeRegion& attribute) const {
  // The search begins at the region itself, so a value it carries directly counts too.
  return anyAncestor(region, EdgeType::HAS_SUBREGION, carriesValueOf(attribute));
}

bool RegionGraphQuery::hasValueInDescendants(const StorageObject& region, const AttributeRegion& attribute) const {
  const auto predicate = carriesValueOf(attribute);
  // Starting at the children leaves the region's own value out. Value nodes are visited as well,
  // but by the directions given for EdgeType no edge leaves them, so the search ends there.
  for (const Node child : graph_->getChildNodes(graph_->getNode(region), everyRegionGraphEdge)) {
    if (anyDescendant(child, predicate)) return true;
  }
  return false;
}

bool RegionGraphQuery::anyAncestor(Node node, EdgeType type, const NodePredicate& predicate) const {
  // With regions root, A and B nested in that order and a value on A, a search from B tests B,
  // moves to A and returns true. Without a match it ends at the root, the node that has no parent.
  for (;;) {
    if (predicate(node)) return true;
    const auto parents = graph_->getParentNodes(node, type);
    TAVRI_ASSERT(parents.size() == 1 || parents.empty(), "Region can only have a single parent.");
    if (parents.empty()) return false;
    node = parents.front();
  }
}

bool RegionGraphQuery::anyDescendant(Node node, const NodePredicate& predicate) const {
  if (predicate(node)) return true;
  // No visited nodes are recorded, so the recursion ends only because the graph has no cycles; it
  // goes as deep as the longest path below the node.
  for (const Node child : graph_->getChildNodes(node, everyRegionGraphEdge)) {
    if (anyDescendant(child, predicate)) return true;
  }
  return false;
}

}  // namespace tavri::ms::regiongraph
