#pragma once

#include <memory>

#include "tavri/ms/regiongraph/RegionGraph.h"

namespace tavri::ms::regiongraph {

/// Edge test: a HAS_VALUE edge whose attribute field names the given attribute region.
class AttributeEdgeFilter {
public:
  /// The attribute region must outlive the filter.
  AttributeEdgeFilter(std::shared_ptr<const RegionGraph> graph, const AttributeRegion& attribute);

  bool operator()(const RegionGraph::Edge& edge) const;

private:
  std::shared_ptr<const RegionGraph> graph_;
  const AttributeRegion& attribute_;
};

}  // namespace tavri::ms::regiongraph
