#pragma once

#include <boost/graph/adjacency_list.hpp>  // for the graph container

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavri/ms/regiongraph/RegionGraphModel.h"

namespace tavri::ms {
class AttributeRegion;
class AttributeValueRegion;
class IStorage;
class Region;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::regiongraph {

/// In-memory index of the region tree and of the attribute values regions carry. Nodes are
/// dense indices renumbered on removal; edge lists keep insertion order. No lock of its own:
/// the storage changes and reads it under its mutex.
class RegionGraph {
public:
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::bidirectionalS, RegionNodeProperty,
                                      RegionEdgeProperty, boost::no_property, boost::listS>;
  using Node = Graph::vertex_descriptor;
  using Edge = Graph::edge_descriptor;
  using EdgePredicate = std::function<bool(const Edge&)>;

  bool hasNode(const StorageObject& object) const;
  bool hasNode(const std::string& id) const;
  /// The object's node; "AbstractRegion is not available. " without one.
  Node getNode(const StorageObject& object) const;
  Node getNode(const std::string& id) const;
  std::size_t getNodeCount() const;

  RegionType getRegionType(Node node) const;
  bool isRegionType(Node node, RegionType type) const;
  EdgeType getEdgeType(const Edge& edge) const;
  const std::optional<StorageObjectIdHolder>& getEdgeAttribute(const Edge& edge) const;
  const StorageObjectIdHolder& getNodeId(Node node) const;

  /// Sources of the node's in-edges of that kind, in in-edge order.
  std::vector<Node> getParentNodes(Node node, EdgeType type) const;
  /// Targets of the node's out-edges of that kind, in out-edge order.
  std::vector<Node> getChildNodes(Node node, EdgeType type) const;
  std::vector<Node> getChildNodes(Node node, const EdgePredicate& predicate) const;
  /// The node's out-edges, in order.
  std::vector<Edge> getOutEdges(Node node) const;

  /// The stored region of a region node; an id the storage does not know gives empty.
  std::shared_ptr<Region> getRegion(IStorage& storage, Node node) const;
  std::shared_ptr<Region> getRegion(const std::shared_ptr<IStorage>& storage, Node node) const;
  std::shared_ptr<AttributeRegion> getAttributeRegion(IStorage& storage, Node node) const;
  std::shared_ptr<AttributeRegion> getAttributeRegion(const std::shared_ptr<IStorage>& storage, Node node) const;

  Node addRootRegion(const Region& root);
  /// A region node below the parent, joined by a HAS_SUBREGION edge.
  Node addRegion(Node parent, const std::string& regionId);
  Node addRegion(Node parent, const Region& region);
  /// The attribute's node, created when missing.
  Node addAttributeRegion(const AttributeRegion& attribute);
  /// A value node below its attribute's node (created when missing).
  Node addAttributeValueRegion(const AttributeValueRegion& value);
  /// A HAS_VALUE edge from the region to the value, at most one.
  void addValueToRegion(Node region, const AttributeValueRegion& value);
  /// Removes the region's HAS_VALUE edges to the value; the value node stays.
  void removeValueFromRegion(Node region, Node value);
  /// Makes the region the last child of the new parent, after checkMoveRegion.
  void moveRegion(Node newParent, Node region);
  /// Refuses the move of the root (or of a node without one parent), a move under a node that
  /// is no region and, with InvalidParameterException, a move into the region itself or its
  /// own subtree, which would make the tree a cycle.
  void checkMoveRegion(Node newParent, Node region) const;
  void removeAttributeRegion(Node attribute);
  void removeAttributeValueRegion(Node value);
  /// Removes the region's node with its whole subtree.
  void removeRegion(Node region);

private:
  Node createNode(RegionType type, const std::string& id);
  void removeNode(Node node);

  Graph graph_;
  std::unordered_map<std::string, Node> regionMap_;
};

using RegionGraphPtr = std::shared_ptr<RegionGraph>;

}  // namespace tavri::ms::regiongraph
