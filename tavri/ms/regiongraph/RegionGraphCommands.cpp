/*
 * Translates calls that name stored objects into edits of one region graph. Each object that
 * already has a node is resolved to it through getNode, and the graph then works on nodes. The
 * graph is held by shared_ptr, so an edit is visible to every other holder. No mutex is taken
 * here.
 */
#include "tavri/ms/regiongraph/RegionGraphCommands.h"

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"

namespace tavri::ms::regiongraph {

RegionGraphCommands::RegionGraphCommands(const std::shared_ptr<RegionGraph>& graph) : graph_(graph) {
  TAVRI_ASSERT_NOT_NULL(graph);
}

void RegionGraphCommands::addAttributeRegion(const AttributeRegion& attribute) { graph_->addAttributeRegion(attribute); }

void RegionGraphCommands::addRegion(const StorageObject& parent, const std::string& regionId) {
  graph_->addRegion(graph_->getNode(parent), regionId);
}

void RegionGraphCommands::addValueToRegion(const StorageObject& region, const AttributeValueRegion& value) {
  graph_->addValueToRegion(graph_->getNode(region), value);
}

void RegionGraphCommands::moveRegion(const StorageObject& newParent, const StorageObject& region) {
  // Both nodes are looked up before moveRegion is entered, so a lookup that throws stops the move
  // before it starts.
  const auto regionNode = graph_->getNode(region);
  graph_->moveRegion(graph_->getNode(newParent), regionNode);
}

void RegionGraphCommands::checkMoveRegion(const StorageObject& newParent, const StorageObject& region) const {
  const auto regionNode = graph_->getNode(region);
  graph_->checkMoveRegion(graph_->getNode(newParent), regionNode);
}

void RegionGraphCommands::removeAttributeRegion(const StorageObject& attribute) {
  graph_->removeAttributeRegion(graph_->getNode(attribute));
}

void RegionGraphCommands::removeAttributeValueRegion(const StorageObject& value) {
  // getNode is reached only for a value that hasNode confirms. The other removals have no such
  // test and go straight to getNode.
  if (!graph_->hasNode(value)) return;
  graph_->removeAttributeValueRegion(graph_->getNode(value));
}

void RegionGraphCommands::removeRegion(const StorageObject& region) { graph_->removeRegion(graph_->getNode(region)); }

void RegionGraphCommands::removeValueFromRegion(const StorageObject& value, const StorageObject& region) {
  const auto valueNode = graph_->getNode(value);
  // The graph takes the region first and the value second, the reverse of this method's
  // parameters.
  graph_->removeValueFromRegion(graph_->getNode(region), valueNode);
}

}  // namespace tavri::ms::regiongraph
