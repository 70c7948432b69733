#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "tavri/ms/regiongraph/RegionGraph.h"

namespace tavri::ms::regiongraph {

/// Reads the region tree, the attribute regions and the attribute assignments of an open
/// project through the storage's public operations and returns the region graph. One build
/// per builder.
class RegionGraphFromStorageBuilder {
public:
  /// An empty storage is the library's assertion.
  explicit RegionGraphFromStorageBuilder(const std::shared_ptr<IStorage>& storage);

  std::shared_ptr<RegionGraph> build();

private:
  using Node = RegionGraph::Node;

  void addRootRegion();
  void addSubRegions(const std::shared_ptr<Region>& parent);
  void addSubRegion(const std::shared_ptr<Region>& parent, const std::shared_ptr<Region>& region);
  void addMapping(const Region& region, Node node);
  Node getMappedNode(const Region& region) const;
  void addAttributeRegions();
  void addAttributeValues();

  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<RegionGraph> graph_;
  std::unordered_map<std::string, Node> mapping_;
};

}  // namespace tavri::ms::regiongraph
