#include "tavri/ms/HypothesisTestMzRange.h"

#include "tavri/TavriException.h"
#include "tavri/math/tests/FalseDiscoveryRate.h"

namespace tavri::ms {

HypothesisTestMzRange::HypothesisTestMzRange(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : ThresholdMzRange(storage, id) {
  setType("HypothesisTestMzRange");
}

std::vector<std::uint64_t> HypothesisTestMzRange::getIndices() const {
  return selectIndices(getValues(), getThreshold(), getThresholdMode());
}

void HypothesisTestMzRange::setJoinConsecutiveBins(bool) {
  throw TavriException("hypothesisTest-MzRange should not change this (Join Consecutive Bins = false).");
}

bool HypothesisTestMzRange::getJoinConsecutiveBins() const { return false; }

std::vector<double> HypothesisTestMzRange::getValues() const {
  return math::tests::adjustPValuesBenjaminiHochberg(ThresholdMzRange::getValues());
}

}  // namespace tavri::ms
