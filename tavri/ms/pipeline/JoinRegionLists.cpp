/*
 * Flattens groups of regions into one new list; the region objects themselves are shared, not
 * copied.
 */
#include "tavri/ms/pipeline/JoinRegionLists.h"

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms::pipeline {

JoinRegionLists::JoinRegionLists() { registerInput(groupsInput_, 1, ""); }

void JoinRegionLists::execute(Callback& callback) {
  callback.status(0, 0, "Joining region lists");
  std::vector<std::shared_ptr<AbstractRegion>> regions;
  // An empty group adds nothing: groups of 2, 0 and 3 regions give 5 entries.
  for (const auto& group : *groupsInput_.get()) regions.insert(regions.end(), group.begin(), group.end());
  regionsOutput_.push(regions);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
