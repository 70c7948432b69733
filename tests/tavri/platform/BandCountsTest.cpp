/*
 * Runs keepBand over a table of inputs and compares its counts and kept values with the listed
 * ones. Each case runs twice on a fresh copy of its input, first into a separate buffer and then
 * over the input itself. Both runs must give the same result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tavri/platform/BandCounts.h"

namespace tavri::platform {
namespace {

struct BandCountsCase {
  std::string name;
  std::vector<double> values;
  double low;
  double high;
  // Filled in the order below, kept, above, negative zeros. NaN enters no count: the nineteen
  // values give 2 + 9 + 6 = 17, and the two negative zeros are also among the nine kept.
  BandCounts expected;
  std::vector<double> kept;
};

// Counts and the kept values in their order, for counts below, at and beyond a step of
// eight values, into a buffer of its own and in place.
TEST(BandCounts, CountsTheValuesAndKeepsThoseInsideInOrder) {
  const double nan = std::nan("");
  const std::vector<BandCountsCase> cases = {
      {"none", {}, 0, 1, {0, 0, 0, 0}, {}},
      {"three", {5, 1, 3}, 2, 4, {1, 1, 1, 0}, {3}},
      {"eight, bounds kept", {1, 2, 3, 4, 5, 6, 7, 8}, 3, 6, {2, 4, 2, 0}, {3, 4, 5, 6}},
      {"nineteen with NaN and zeros",
       {0.0, -0.0, nan, 9, -1, 2, 0.5, -0.0, 7, 7, 7, 1, nan, -3, 4, 0.25, 8, 6, 5},
       0.0, 5.0, {2, 9, 6, 2}, {0.0, -0.0, 2, 0.5, -0.0, 1, 4, 0.25, 5}},
      {"one value", std::vector<double>(21, 2.0), 2, 2, {0, 21, 0, 0}, std::vector<double>(21, 2.0)},
  };
  for (const BandCountsCase& test : cases) {
    for (const bool inPlace : {false, true}) {
      std::vector<double> values = test.values;
      std::vector<double> buffer(values.size() + 8);
      double* kept = inPlace ? values.data() : buffer.data();
      const BandCounts counts = keepBand(values.data(), values.size(), test.low, test.high, kept);
      const std::string where = test.name + (inPlace ? ", in place" : "");
      EXPECT_EQ(counts.below, test.expected.below) << where;
      EXPECT_EQ(counts.kept, test.expected.kept) << where;
      EXPECT_EQ(counts.above, test.expected.above) << where;
      EXPECT_EQ(counts.negativeZeros, test.expected.negativeZeros) << where;
      // Ends the test on a wrong count, since the loop below would index past test.kept.
      ASSERT_EQ(counts.kept, test.kept.size()) << where;
      for (std::size_t i = 0; i < counts.kept; ++i) {
        // 0.0 == -0.0 holds, so the comparison of values alone would miss a lost sign.
        EXPECT_EQ(std::signbit(kept[i]), std::signbit(test.kept[i])) << where << " at " << i;
        EXPECT_EQ(kept[i], test.kept[i]) << where << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tavri::platform
