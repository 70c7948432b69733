#pragma once

#include <memory>
#include <string>

#include "tavri/ms/regiongraph/RegionGraph.h"

namespace tavri::ms::regiongraph {

/// The storage's facade for changing its region graph, made for one operation. Each command
/// looks the objects' nodes up by id and applies the graph operation of the same name.
class RegionGraphCommands {
public:
  /// An empty graph (one never built) is the library's assertion.
  explicit RegionGraphCommands(const std::shared_ptr<RegionGraph>& graph);

  void addAttributeRegion(const AttributeRegion& attribute);
  void addRegion(const StorageObject& parent, const std::string& regionId);
  void addValueToRegion(const StorageObject& region, const AttributeValueRegion& value);
  void moveRegion(const StorageObject& newParent, const StorageObject& region);
  /// The graph's checks of a move, before anything changes.
  void checkMoveRegion(const StorageObject& newParent, const StorageObject& region) const;
  void removeAttributeRegion(const StorageObject& attribute);
  /// Nothing for a value that never got a node.
  void removeAttributeValueRegion(const StorageObject& value);
  void removeRegion(const StorageObject& region);
  void removeValueFromRegion(const StorageObject& value, const StorageObject& region);

private:
  std::shared_ptr<RegionGraph> graph_;
};

}  // namespace tavri::ms::regiongraph
