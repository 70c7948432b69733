/*
 * Flattens the nested training set into two parallel lists. The first pass gathers the spots and
 * notes each one's group index in a map; the second walks the finished spot list and looks the
 * classes up, so both outputs share one order.
 */
#include "tavri/ms/pipeline/TrainingSetToSpotList.h"

#include <cstdint>
#include <unordered_map>

#include "tavri/Assert.h"
#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms::pipeline {

TrainingSetToSpotList::TrainingSetToSpotList() { registerInput(trainingSetInput_, 1, ""); }

void TrainingSetToSpotList::execute(Callback& callback) {
  callback.status(0, 0, "Collecting spots");
  SpotList spots;
  std::unordered_map<std::uint64_t, unsigned long long> classOfSpot;
  const auto& groups = *trainingSetInput_.get();
  for (std::size_t group = 0; group < groups.size(); ++group) {
    for (const std::shared_ptr<AbstractRegion>& region : groups[group]) {
      TAVRI_ASSERT_NOT_NULL(region);
      const SpotList regionSpots = region->getSpots();
      spots.add(regionSpots.toVector());
      // Plain assignment: a spot held by groups 0 and 2 ends up with class 2.
      for (const std::uint64_t spot : regionSpots) classOfSpot[spot] = group;
    }
  }
  std::vector<unsigned long long> classes;
  classes.reserve(spots.size());
  // Reading back from the list gives one class per entry, however add treats repeated spots.
  for (const std::uint64_t spot : spots) classes.push_back(classOfSpot[spot]);
  spotsOutput_.push(spots);
  classesOutput_.push(classes);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
