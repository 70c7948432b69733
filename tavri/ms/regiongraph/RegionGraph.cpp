/*
 * Keeps a directed graph of region, attribute and attribute value nodes together with a map from
 * object id to node index. HAS_SUBREGION edges form the region tree, IS_PARENT edges lead from an
 * attribute to its values, and HAS_VALUE edges lead from a region to the values it carries. Nodes
 * come in through createNode and go out through removeNode, which keep the map and the graph in
 * step. The three kinds of node share the one map, so an id can occur once in the whole graph. A
 * Node held across a removal may name another object afterwards and has to be looked up again by
 * id.
 */
#include "tavri/ms/regiongraph/RegionGraph.h"

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

namespace tavri::ms::regiongraph {

bool RegionGraph::hasNode(const StorageObject& object) const { return hasNode(object.getId()); }

bool RegionGraph::hasNode(const std::string& id) const { return regionMap_.count(id) != 0; }

RegionGraph::Node RegionGraph::getNode(const StorageObject& object) const { return getNode(object.getId()); }

RegionGraph::Node RegionGraph::getNode(const std::string& id) const {
  const auto iter = regionMap_.find(id);
  TAVRI_ASSERT(iter != regionMap_.end(), "AbstractRegion is not available. ");
  return iter->second;
}

std::size_t RegionGraph::getNodeCount() const { return boost::num_vertices(graph_); }

RegionType RegionGraph::getRegionType(Node node) const { return graph_[node].type; }

bool RegionGraph::isRegionType(Node node, RegionType type) const { return getRegionType(node) == type; }

EdgeType RegionGraph::getEdgeType(const Edge& edge) const { return graph_[edge].type; }

const std::optional<StorageObjectIdHolder>& RegionGraph::getEdgeAttribute(const Edge& edge) const {
  return graph_[edge].attribute;
}

// The reference points into the graph's own node storage, so adding or removing a node can
// invalidate it; copy the id to keep it longer.
const StorageObjectIdHolder& RegionGraph::getNodeId(Node node) const { return graph_[node].id; }

std::vector<RegionGraph::Node> RegionGraph::getParentNodes(Node node, EdgeType type) const {
  std::vector<Node> parents;
  for (const auto& edge : boost::make_iterator_range(boost::in_edges(node, graph_))) {
    if (getEdgeType(edge) == type) parents.push_back(boost::source(edge, graph_));
  }
  return parents;
}

std::vector<RegionGraph::Node> RegionGraph::getChildNodes(Node node, EdgeType type) const {
  return getChildNodes(node, [this, type](const Edge& edge) { return getEdgeType(edge) == type; });
}

// The predicate is given the edge and not the target node, so children can also be chosen by the
// attribute stored on the edge, as AttributeEdgeFilter does.
std::vector<RegionGraph::Node> RegionGraph::getChildNodes(Node node, const EdgePredicate& predicate) const {
  std::vector<Node> children;
  for (const auto& edge : boost::make_iterator_range(boost::out_edges(node, graph_))) {
    if (predicate(edge)) children.push_back(boost::target(edge, graph_));
  }
  return children;
}

std::vector<RegionGraph::Edge> RegionGraph::getOutEdges(Node node) const {
  const auto range = boost::out_edges(node, graph_);
  return std::vector<Edge>(range.first, range.second);
}

std::shared_ptr<Region> RegionGraph::getRegion(IStorage& storage, Node node) const {
  TAVRI_ASSERT(isRegionType( node, RegionType::Region ), "Require a region type.");
  // The cast also gives an empty pointer when the stored object is of another class, so callers
  // have to test the result.
  return std::dynamic_pointer_cast<Region>(storage.getObject(getNodeId(node).getId()));
}

std::shared_ptr<Region> RegionGraph::getRegion(const std::shared_ptr<IStorage>& storage, Node node) const {
  TAVRI_ASSERT_NOT_NULL(storage);
  return getRegion(*storage, node);
}

std::shared_ptr<AttributeRegion> RegionGraph::getAttributeRegion(IStorage& storage, Node node) const {
  TAVRI_ASSERT(isRegionType( node, RegionType::AttributeRegion ), "Require a attribute region type.");
  return std::dynamic_pointer_cast<AttributeRegion>(storage.getObject(getNodeId(node).getId()));
}

std::shared_ptr<AttributeRegion> RegionGraph::getAttributeRegion(const std::shared_ptr<IStorage>& storage,
                                                                 Node node) const {
  TAVRI_ASSERT_NOT_NULL(storage);
  return getAttributeRegion(*storage, node);
}

RegionGraph::Node RegionGraph::addRootRegion(const Region& root) {
  return createNode(RegionType::Region, root.getId());
}

RegionGraph::Node RegionGraph::addRegion(Node parent, const std::string& regionId) {
  // A known id is refused in createNode, before the edge is added, so an existing region cannot
  // gain a second parent this way.
  const Node node = createNode(RegionType::Region, regionId);
  RegionEdgeProperty edge;
  edge.type = EdgeType::HAS_SUBREGION;
  boost::add_edge(parent, node, edge, graph_);
  return node;
}

RegionGraph::Node RegionGraph::addRegion(Node parent, const Region& region) { return addRegion(parent, region.getId()); }

RegionGraph::Node RegionGraph::addAttributeRegion(const AttributeRegion& attribute) {
  // Unlike regions, an attribute may be added repeatedly, which lets addAttributeValueRegion call
  // this for each value of the same attribute.
  if (hasNode(attribute)) return getNode(attribute);
  return createNode(RegionType::AttributeRegion, attribute.getId());
}

RegionGraph::Node RegionGraph::addAttributeValueRegion(const AttributeValueRegion& value) {
  const auto& attribute = value.getAttributeRegion();
  TAVRI_ASSERT_NOT_NULL(attribute);
  const Node attributeNode = addAttributeRegion(*attribute);
  const Node valueNode = createNode(RegionType::AttributeValueRegion, value.getId());
  RegionEdgeProperty edge;
  edge.type = EdgeType::IS_PARENT;
  boost::add_edge(attributeNode, valueNode, edge, graph_);
  return valueNode;
}

void RegionGraph::addValueToRegion(Node region, const AttributeValueRegion& value) {
  const Node valueNode = hasNode(value) ? getNode(value) : addAttributeValueRegion(value);
  // The graph itself accepts parallel edges, so this test is what keeps a repeated call from
  // adding a second one.
  if (boost::edge(region, valueNode, graph_).second) return;
  RegionEdgeProperty edge;
  edge.type = EdgeType::HAS_VALUE;
  // The attribute's id is kept on the edge as well, so edges can be filtered by attribute without
  // visiting the value node.
  edge.attribute = StorageObjectIdHolder(*value.getAttributeRegion());
  boost::add_edge(region, valueNode, edge, graph_);
}

void RegionGraph::removeValueFromRegion(Node region, Node value) {
  const auto e = boost::edge(region, value, graph_);
  // A value the region does not carry is no error. An attribute and its own value are joined by an
  // IS_PARENT edge, which the assertion below refuses to remove.
  if (!e.second) return;
  TAVRI_ASSERT(getEdgeType( e.first ) == EdgeType::HAS_VALUE, "Invalid nodes provided.");
  boost::remove_edge(region, value, graph_);
}

void RegionGraph::checkMoveRegion(Node newParent, Node region) const {
  const auto oldParent = getParentNodes(region, EdgeType::HAS_SUBREGION);
  TAVRI_ASSERT(oldParent.size() == 1, "The root region cannot be moved or region has no parents.");
  TAVRI_ASSERT(isRegionType( newParent, RegionType::Region ), "Require a region type.");
  // Climbs from the new parent towards the root and fails on meeting the region. With root > A >
  // B, moving A below B visits B, then A, and throws; moving B below root visits root, finds no
  // parent and returns.
  for (Node node = newParent;;) {
    if (node == region) {
      throw InvalidParameterException("A region cannot be moved into itself or into one of its sub-regions.");
    }
    const auto parents = getParentNodes(node, EdgeType::HAS_SUBREGION);
    if (parents.size() != 1) return;
    node = parents.front();
  }
}

void RegionGraph::moveRegion(Node newParent, Node region) {
  checkMoveRegion(newParent, region);
  // The check has established that there is exactly one parent, so front() is valid. Changing
  // edges renumbers no nodes, so both arguments stay usable. A move to the current parent puts the
  // region last among its siblings.
  const auto oldParent = getParentNodes(region, EdgeType::HAS_SUBREGION);
  // Only the HAS_SUBREGION edge goes: the old parent carries no other edge to a region.
  boost::remove_edge(oldParent.front(), region, graph_);
  RegionEdgeProperty edge;
  edge.type = EdgeType::HAS_SUBREGION;
  boost::add_edge(newParent, region, edge, graph_);
}

void RegionGraph::removeAttributeRegion(Node attribute) {
  const auto outEdgesIsParent = getChildNodes(attribute, EdgeType::IS_PARENT);
  // Removing the attribute earlier would leave its value nodes without a parent.
  TAVRI_ASSERT(outEdgesIsParent.empty(), "Attribute still has some values. ");
  removeNode(attribute);
}

void RegionGraph::removeAttributeValueRegion(Node value) {
  const auto inEdgeHasValue = getParentNodes(value, EdgeType::HAS_VALUE);
  // removeNode drops the edges of a node without asking, so regions still carrying the value would
  // lose it unnoticed.
  TAVRI_ASSERT(inEdgeHasValue.empty(), "Still non-empty set of regions have this value.");
  removeNode(value);
}

void RegionGraph::removeRegion(Node region) {
  // The id is copied because the region's own index can change while its children go: after a
  // move, region 3 may have child 1, and removing that child makes the region node 2.
  const std::string id = getNodeId(region).getId();
  std::vector<std::string> subRegionIds;
  for (const Node child : getChildNodes(region, EdgeType::HAS_SUBREGION)) subRegionIds.push_back(getNodeId(child).getId());
  // Every removal renumbers the nodes behind it: look each one up by id when its turn comes.
  for (const auto& subRegionId : subRegionIds) removeRegion(getNode(subRegionId));
  // The region's HAS_VALUE edges disappear with its node, while the value nodes stay in the graph.
  removeNode(getNode(id));
}

RegionGraph::Node RegionGraph::createNode(RegionType type, const std::string& id) {
  RegionNodeProperty property;
  property.type = type;
  const Node node = boost::add_vertex(property, graph_);
  graph_[node].id = StorageObjectIdHolder(id);
  // insert leaves an existing entry untouched, so a duplicate id still maps to its old node. The
  // assertion follows the rollback, so a refused id leaves neither a stray node nor a changed map.
  const auto p = regionMap_.insert({id, node});
  // The new node is the last one, so taking it back renumbers nothing.
  if (!p.second) boost::remove_vertex(node, graph_);
  TAVRI_ASSERT(p.second, "Element already inserted. ");
  return node;
}

void RegionGraph::removeNode(Node node) {
  // The id has to be read while the node still exists, and the edges have to be cleared before the
  // vertex is removed, as Boost.Graph requires.
  regionMap_.erase(getNodeId(node).getId());
  boost::clear_vertex(node, graph_);
  boost::remove_vertex(node, graph_);
  // Removal shifts the later nodes down by one: without node 1 of 0 to 3, nodes 2 and 3 become 1
  // and 2. The map is rewritten to match, at a cost that grows with the node count on each
  // removal.
  for (Node index = 0; index < boost::num_vertices(graph_); ++index) regionMap_[getNodeId(index).getId()] = index;
}

}  // namespace tavri::ms::regiongraph
