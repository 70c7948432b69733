/*
 * Selects the sample positions whose stored value lies on one side of a threshold and turns them
 * into m/z intervals. Values, threshold, mode and join flag are not held here: each accessor goes
 * through requireStorage(), so getIndices() works out its answer from the stored settings on each
 * call. getIntervals() builds on getIndices() unless bins are joined, when the base class does the
 * work.
 */
#include "tavri/ms/ThresholdMzRange.h"

#include <boost/numeric/interval.hpp>

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

ThresholdMzRange::ThresholdMzRange(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : PeakList(storage, id) {
  setType("ThresholdMzRange");
}

std::vector<std::uint64_t> ThresholdMzRange::selectIndices(const std::vector<double>& values, double threshold,
                                                           std::int32_t mode) {
  std::vector<std::uint64_t> indices;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Ordered comparison: false for NaN, which therefore counts as below.
    const std::int32_t passes = values[i] >= threshold ? 1 : 0;
    // For values 1, 2, 3 and threshold 2, mode 1 gives indices 1 and 2 and mode 0 gives index 0. A
    // mode such as 2 equals neither outcome, so nothing is selected.
    if (passes == mode) indices.push_back(i);
  }
  return indices;
}

std::vector<std::uint64_t> ThresholdMzRange::getIndices() const {
  return selectIndices(getValues(), getThreshold(), getThresholdMode());
}

MzRange::Range ThresholdMzRange::getIntervals() const {
  if (getJoinConsecutiveBins()) return PeakList::getIntervals();
  const auto positions = readPositions();
  Range intervals;
  for (const auto index : getIndices()) {
    const double position = positionOf(positions, index);
    // Both bounds are the same position, so neighbouring indices stay separate intervals of zero
    // width.
    intervals.emplace_back(position, position);
  }
  return intervals;
}

void ThresholdMzRange::setJoinConsecutiveBins(bool join) { requireStorage()->setJoinConsecutiveBins(*this, join); }

bool ThresholdMzRange::getJoinConsecutiveBins() const { return requireStorage()->getJoinConsecutiveBins(*this); }

std::vector<double> ThresholdMzRange::getValues() const { return requireStorage()->getValues(*this); }

double ThresholdMzRange::getThreshold() const { return requireStorage()->getThreshold(*this); }

void ThresholdMzRange::setThreshold(double threshold) { requireStorage()->setThreshold(*this, threshold); }

std::int32_t ThresholdMzRange::getThresholdMode() const { return requireStorage()->getThresholdMode(*this); }

void ThresholdMzRange::setThresholdMode(std::int32_t mode) { requireStorage()->setThresholdMode(*this, mode); }

}  // namespace tavri::ms
