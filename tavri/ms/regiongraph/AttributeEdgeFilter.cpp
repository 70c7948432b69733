/*
 * Decides whether a region graph edge assigns a value of one given attribute, comparing ids and
 * not object addresses.
 */
#include "tavri/ms/regiongraph/AttributeEdgeFilter.h"

#include <utility>

#include "tavri/ms/AttributeRegion.h"

namespace tavri::ms::regiongraph {

AttributeEdgeFilter::AttributeEdgeFilter(std::shared_ptr<const RegionGraph> graph, const AttributeRegion& attribute)
    : graph_(std::move(graph)), attribute_(attribute) {}

bool AttributeEdgeFilter::operator()(const RegionGraph::Edge& edge) const {
  if (graph_->getEdgeType(edge) != EdgeType::HAS_VALUE) return false;
  const auto& attribute = graph_->getEdgeAttribute(edge);
  // An edge without an attribute is rejected before its id would be read.
  return attribute && attribute->getId() == attribute_.getId();
}

}  // namespace tavri::ms::regiongraph
