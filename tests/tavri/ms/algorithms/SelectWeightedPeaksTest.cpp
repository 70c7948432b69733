/*
 * Tests how peaks are picked from a mean spectrum by weight. Bins that are local maxima are the
 * candidates, those whose weight exceeds the threshold remain, and a cap keeps the largest of
 * them. The cases share one spectrum and vary the weights, the threshold and the cap.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/algorithms/selectWeightedPeaks.h"

namespace tavri::ms::algorithms {
namespace {

// The largest possible count, so the cap cannot take effect.
constexpr std::uint64_t kNoPeakLimit = std::numeric_limits<std::uint64_t>::max();

// Local maxima at 1, 3 and 5; the other bins carry large weights that must not count.
boost::numeric::ublas::vector<double> weightedPeaksMean() {
  // The length must match the seven values copied in below, and also the number of weights in each
  // case.
  boost::numeric::ublas::vector<double> mean(7);
  const double values[] = {0, 5, 0, 3, 0, 4, 0};
  std::copy(values, values + 7, mean.begin());
  return mean;
}

// expected holds bin indices, not weights, and as a set it says nothing about the order of the
// peaks by weight.
struct WeightedPeaksCase {
  const char* name;
  std::vector<double> weights;
  double threshold;
  std::uint64_t maxPeaks;
  std::set<std::uint64_t> expected;
};

void PrintTo(const WeightedPeaksCase& c, std::ostream* out) { *out << c.name; }

class WeightedPeaks : public testing::TestWithParam<WeightedPeaksCase> {};

TEST_P(WeightedPeaks, KeepTheLargestWeightsAboveTheThreshold) {
  const auto& c = GetParam();
  EXPECT_EQ(selectWeightedPeaks(weightedPeaksMean(), c.weights, c.threshold, c.maxPeaks), c.expected);
}

// Zero and NaN drop at a threshold of 0 because neither is greater than 0. With three weights of
// 0.5 and a cap of 2, the bins 1 and 3 stay and 5 goes.
INSTANTIATE_TEST_SUITE_P(
    SelectWeightedPeaks, WeightedPeaks,
    testing::Values(
        WeightedPeaksCase{"noLimitKeepsEveryPositiveWeight", {9, 0.5, 9, 0.9, 9, 0.2, 9}, 0, kNoPeakLimit, {1, 3, 5}},
        WeightedPeaksCase{"zeroAndNaNWeightsDrop", {9, 0, 9, std::nan(""), 9, 0.2, 9}, 0, kNoPeakLimit, {5}},
        WeightedPeaksCase{"equalWeightsAreAllKept", {9, 0.5, 9, 0.5, 9, 0.5, 9}, 0, kNoPeakLimit, {1, 3, 5}},
        WeightedPeaksCase{"capKeepsTheLargest", {9, 0.5, 9, 0.9, 9, 0.2, 9}, 0.1, 2, {1, 3}},
        WeightedPeaksCase{"capTiesGoToTheLowerBin", {9, 0.5, 9, 0.5, 9, 0.5, 9}, 0.1, 2, {1, 3}},
        WeightedPeaksCase{"thresholdIsStrict", {9, 0.5, 9, 0.9, 9, 0.2, 9}, 0.9, kNoPeakLimit, {}},
        WeightedPeaksCase{"zeroCap", {9, 0.5, 9, 0.9, 9, 0.2, 9}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectWeightedPeaks, NeedsOneWeightPerBin) {
  EXPECT_THAT([] { selectWeightedPeaks(weightedPeaksMean(), {1, 2}, 0, 1); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Expected one weight per bin: 2 weights for 7 bins.")));
}

}  // namespace
}  // namespace tavri::ms::algorithms
