/*
 * Turns stored indices into m/z intervals by looking them up in a list of sample positions.
 * Indices and positions are read afresh through virtual getters on each call, so a derived class
 * can supply its own and keep the interval building.
 */
#include "tavri/ms/PeakList.h"

#include <boost/numeric/interval.hpp>
#include <stdexcept>
#include <string>

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SamplePositions.h"

namespace tavri::ms {

PeakList::PeakList(const std::shared_ptr<IStorage>& storage, const std::string& id) : MzRange(storage, id) {
  setType("PeakList");
}

std::vector<double> PeakList::readPositions() const {
  const auto samplePositions = getSamplePositions();
  TAVRI_ASSERT_NOT_NULL(samplePositions);
  std::vector<double> positions;
  samplePositions->getPositions(positions);
  return positions;
}

double PeakList::positionOf(const std::vector<double>& positions, std::uint64_t index) const {
  if (index >= positions.size()) {
    throw std::out_of_range("m/z range " + getId() + ": index " + std::to_string(index) + " is beyond its " +
                            std::to_string(positions.size()) + " sample positions");
  }
  return positions[index];
}

MzRange::Range PeakList::getIntervals() const {
  const auto positions = readPositions();
  const auto indices = getIndices();
  Range intervals;
  std::size_t start = 0;
  while (start < indices.size()) {
    // Only a step of exactly +1 extends a run, so a repeated or smaller index starts a new one.
    // Indices 3, 4, 5, 9 give two intervals: from position 3 to position 5, and the single point
    // at position 9.
    std::size_t end = start;
    while (end + 1 < indices.size() && indices[end + 1] == indices[end] + 1) ++end;
    intervals.emplace_back(positionOf(positions, indices[start]), positionOf(positions, indices[end]));
    start = end + 1;
  }
  return intervals;
}

std::vector<std::uint64_t> PeakList::getIndices() const { return requireStorage()->getIndices(*this); }

std::shared_ptr<SamplePositions> PeakList::getSamplePositions() const {
  return requireStorage()->getSamplePositions(*this);
}

}  // namespace tavri::ms
