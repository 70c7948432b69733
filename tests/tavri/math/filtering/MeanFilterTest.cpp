/*
 * Checks the mean filter on signals and on spot graphs. On a signal, entries outside count as
 * zeros and the divisor is the full window, so values fall off towards the ends. On a graph, a
 * spot is averaged with its listed neighbours and the divisor is the number of values actually
 * added. Malformed graphs must be refused with a precise message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/MeanFilter.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeVector;
using test::toStd;

struct MeanFilterCase {
  const char* name;
  std::size_t window;
  std::vector<double> input;
  std::vector<double> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MeanFilterCase& c, std::ostream* out) { *out << c.name; }


class MeanFilterVector : public testing::TestWithParam<MeanFilterCase> {};

TEST_P(MeanFilterVector, AveragesWithZerosOutsideAndTheFullWindowAsDivisor) {
  const auto& c = GetParam();
  boost::numeric::ublas::vector<double> signal(c.input.size());
  std::copy(c.input.begin(), c.input.end(), signal.begin());
  MeanFilter(c.window).apply(signal);
  EXPECT_EQ(toStd(signal), c.expected);
}

// With window 3, the first entry of {3, 3, 3} is (0 + 3 + 3) / 3 = 2. With window 4, entry 0 sees
// two zeros and two fours, giving 2, while entry 2 covers the whole signal and gives 4.
INSTANTIATE_TEST_SUITE_P(
    Filters, MeanFilterVector,
    testing::Values(MeanFilterCase{"window3", 3, {3, 3, 3}, {2, 3, 2}},
                    // window 4 covers [i - 2, i + 1]
                    MeanFilterCase{"window4", 4, {4, 4, 4, 4}, {2, 3, 4, 3}},
                    MeanFilterCase{"windowBeyondBothEnds", 5, {5}, {1}},
                    MeanFilterCase{"windowOneIsIdentity", 1, {1, -2, 3}, {1, -2, 3}},
                    MeanFilterCase{"empty", 3, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeanFilterVector, AgreesWithADirectZeroPaddedMean) {
  // The window of 300 is wider than the signal of 257 entries, so every position then also
  // averages zeros from outside.
  for (const std::size_t window : {1U, 2U, 5U, 8U, 31U, 300U}) {
    const auto input = test::randomVector(257, 11 + static_cast<std::uint32_t>(window));
    auto signal = input;
    MeanFilter(window).apply(signal);
    // An even window reaches one entry further to the left: 8 covers i - 4 to i + 3.
    const auto left = static_cast<std::ptrdiff_t>(window / 2);
    const auto right = static_cast<std::ptrdiff_t>(window) - 1 - left;
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(input.size()); ++i) {
      double sum = 0.0;
      for (std::ptrdiff_t k = i - left; k <= i + right; ++k) {
        if (k >= 0 && k < static_cast<std::ptrdiff_t>(input.size())) {
          sum += input(k);
        }
      }
      // Allows a small difference because the filter may add the values in another order than this
      // direct sum.
      EXPECT_NEAR(signal(i), sum / static_cast<double>(window), 1e-12) << "window " << window << " at " << i;
    }
  }
}

TEST(MeanFilter, RefusesAnEmptyWindow) {
  // The constructor itself throws; no signal is needed.
  EXPECT_THAT([] { MeanFilter filter(0); }, testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(
                                                "The window of a mean filter must hold at least one entry")));
}

TEST(MeanFilterGraph, AveragesEachSpotWithItsNeighboursFromTheUnfilteredValues) {
  SpotGraph graph;
  graph.values = {makeVector({0.0, 10.0}), makeVector({3.0, 1.0}), makeVector({6.0, 4.0})};
  graph.neighbours = {{{1, 1.0, {1, 0, 0}}}, {{0, 1.0, {-1, 0, 0}}, {2, 1.0, {1, 0, 0}}}, {}};
  // The window of 3 does not set the divisor here, as spot 0 divides by 2. Spot 1 must read the
  // old value of spot 0: with the filtered 1.5 its first channel would be 3.5 instead of 3.
  MeanFilter(3).apply(graph);
  EXPECT_EQ(toStd(graph.values[0]), (std::vector<double>{1.5, 5.5}));  // (0 + 3) / 2, (10 + 1) / 2
  EXPECT_EQ(toStd(graph.values[1]), (std::vector<double>{3.0, 5.0}));  // (3 + 0 + 6) / 3, (1 + 10 + 4) / 3
  EXPECT_EQ(toStd(graph.values[2]), (std::vector<double>{6.0, 4.0}));  // no neighbours
}

// Each graph breaks one rule only, so the expected message does not depend on the order of the
// checks.
TEST(MeanFilterGraph, RefusesInconsistentGraphs) {
  MeanFilter filter(3);
  SpotGraph missingLists;
  missingLists.values = {makeVector({1.0}), makeVector({2.0})};
  missingLists.neighbours = {{}};
  EXPECT_THAT([&] { filter.apply(missingLists); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Spot graph has 2 value vectors but 1 neighbour lists")));

  SpotGraph unknownSpot;
  unknownSpot.values = {makeVector({1.0}), makeVector({2.0})};
  // With two spots the valid indices are 0 and 1.
  unknownSpot.neighbours = {{{5, 1.0, {1, 0, 0}}}, {}};
  EXPECT_THAT([&] { filter.apply(unknownSpot); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Spot graph neighbour 5 of spot 0 is not a spot")));

  SpotGraph ragged;
  // Spot 0 sets the expected channel count of 2, so the message names spot 1.
  ragged.values = {makeVector({1.0, 2.0}), makeVector({2.0})};
  ragged.neighbours = {{}, {}};
  EXPECT_THAT([&] { filter.apply(ragged); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Spot graph values of spot 1 have 1 channels instead of 2")));
}

}  // namespace
}  // namespace tavri::math::filtering
