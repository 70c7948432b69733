/*
 * Compares the means and sample covariance of paired vectors with values worked out by hand, and
 * expects mismatched or too short input to be refused. A table of cases feeds one parameterised
 * test, while the refusals have a test of their own. The expected results are aggregates written
 * in the order meanX_, meanY_, xx_, xy_, yy_.
 */
#include "tavri/math/SampleCovariance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"

namespace tavri::math {
namespace {

struct CovarianceCase {
  const char* name;
  std::vector<double> x;
  std::vector<double> y;
  SampleCovariance expected;
};

class SampleCovarianceCases : public testing::TestWithParam<CovarianceCase> {};

TEST_P(SampleCovarianceCases, MatchesHandComputedValues) {
  const auto& c = GetParam();
  const SampleCovariance s = SampleCovariance::of(c.x, c.y);
  EXPECT_DOUBLE_EQ(s.meanX_, c.expected.meanX_);
  EXPECT_DOUBLE_EQ(s.meanY_, c.expected.meanY_);
  // In the falling case the deviations are (−0.5, 0.5) and (0.5, −0.5), so xx_ is 0.5 / (2 − 1) =
  // 0.5 and xy_ is −0.5 / 1 = −0.5.
  EXPECT_DOUBLE_EQ(s.xx_, c.expected.xx_);
  EXPECT_DOUBLE_EQ(s.xy_, c.expected.xy_);
  EXPECT_DOUBLE_EQ(s.yy_, c.expected.yy_);
}

INSTANTIATE_TEST_SUITE_P(
    Clouds, SampleCovarianceCases,
    testing::Values(
        // Deviations ±1 on both axes, uncorrelated: 4 / (4 − 1) on the diagonal.
        CovarianceCase{"squareCorners", {0, 2, 0, 2}, {0, 0, 2, 2}, {1, 1, 4.0 / 3, 0, 4.0 / 3}},
        // y = 2x: deviations (−1, 0, 1) and (−2, 0, 2), divided by 2.
        CovarianceCase{"line", {1, 2, 3}, {2, 4, 6}, {2, 4, 1, 2, 4}},
        // Falling: the covariance is negative.
        CovarianceCase{"falling", {0, 1}, {1, 0}, {0.5, 0.5, 0.5, -0.5, 0.5}},
        // Far from the origin the spread is still 1: the means are taken first.
        CovarianceCase{"farFromOrigin", {1e9, 1e9 + 1, 1e9 + 2}, {-1e9, -1e9 - 1, -1e9 - 2},
                       {1e9 + 1, -1e9 - 1, 1, -1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleCovariance, RefusesUnequalOrTooShortVectors) {
  using testing::StrEq;
  using testing::ThrowsMessage;
  // The second vector is also below 2 entries, so the expected message shows that the sizes are
  // compared before the minimum length.
  EXPECT_THAT([] { SampleCovariance::of({1, 2}, {1}); },
              ThrowsMessage<InvalidParameterException>(StrEq("The vectors must have the same size")));
  // A single entry would leave the divisor n − 1 at 0.
  EXPECT_THAT([] { SampleCovariance::of({1}, {1}); },
              ThrowsMessage<InvalidParameterException>(StrEq("The vectors must have at least 2 entries")));
  EXPECT_THAT([] { SampleCovariance::of({}, {}); },
              ThrowsMessage<InvalidParameterException>(StrEq("The vectors must have at least 2 entries")));
}

}  // namespace
}  // namespace tavri::math
