/*
 * Merges the spots of all input regions into one list and derives disjointness from what each
 * merge reports.
 */
#include "tavri/ms/pipeline/RegionListToSpotList.h"

#include "tavri/Assert.h"
#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms::pipeline {

RegionListToSpotList::RegionListToSpotList() { registerInput(regionsInput_, 1, ""); }

void RegionListToSpotList::execute(Callback& callback) {
  callback.status(0, 0, "Collecting spots");
  SpotList spots;
  bool disjoint = true;
  for (const std::shared_ptr<AbstractRegion>& region : *regionsInput_.get()) {
    TAVRI_ASSERT_NOT_NULL(region);
    // A true result clears the flag for good, yet merging goes on so that the union stays
    // complete.
    if (spots.add(region->getSpots().toVector())) disjoint = false;
  }
  spotsOutput_.push(spots);
  disjointOutput_.push(disjoint);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
