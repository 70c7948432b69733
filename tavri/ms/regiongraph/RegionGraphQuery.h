#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "tavri/ms/regiongraph/RegionGraph.h"

namespace tavri::ms::regiongraph {

/// Read-only questions about a built region graph.
class RegionGraphQuery {
public:
  using Node = RegionGraph::Node;

  /// Reads the graph as it is; the caller keeps it from changing. An empty graph is the
  /// library's assertion.
  explicit RegionGraphQuery(std::shared_ptr<RegionGraph> graph);
  /// Reads the storage's graph and holds the storage's mutex for the query's lifetime, so the
  /// graph cannot change meanwhile. The storage's graph must be built.
  explicit RegionGraphQuery(const std::shared_ptr<IStorage>& storage);

  /// The parent's node; nothing for the root (or a node with several parents).
  std::optional<Node> getParent(const StorageObject& region) const;
  const RegionGraph& getGraph() const { return *graph_; }
  /// The direct sub-regions' nodes, in edge order.
  std::vector<Node> getChildren(const StorageObject& region) const;
  /// The attribute node of every value the region carries, in edge order.
  std::vector<Node> getAttributeNodes(const StorageObject& region) const;
  std::vector<std::shared_ptr<Region>> toRegions(const std::vector<Node>& nodes, IStorage& storage) const;
  std::vector<std::shared_ptr<AttributeRegion>> toAttributeRegions(const std::vector<Node>& nodes,
                                                                   const std::shared_ptr<IStorage>& storage) const;
  /// True when the region or one of its ancestors carries a value of the attribute.
  bool hasValueInAncestors(const StorageObject& region, const AttributeRegion& attribute) const;
  bool hasValueInAncestors(Node region, const AttributeRegion& attribute) const;
  /// True when a region below the region (not the region itself) carries a value of it.
  bool hasValueInDescendants(const StorageObject& region, const AttributeRegion& attribute) const;

private:
  using NodePredicate = std::function<bool(Node)>;
  bool anyAncestor(Node node, EdgeType type, const NodePredicate& predicate) const;
  bool anyDescendant(Node node, const NodePredicate& predicate) const;
  NodePredicate carriesValueOf(const AttributeRegion& attribute) const;

  std::unique_lock<std::recursive_mutex> lock_;
  std::shared_ptr<RegionGraph> graph_;
};

}  // namespace tavri::ms::regiongraph
