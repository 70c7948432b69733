#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/componentanalysis/NoiseVariance.h"
#include "tests/tavri/math/MatrixFixtures.h"

namespace tavri::math::componentanalysis {
namespace {

// Three spots in a row at pitch 1 (radius 1.5: the middle one has two neighbours, the ends
// one each) and a fourth far away. Means of bin 0 (values 0, 3, 6): 1.5, 3, 4.5; of bin 1
// (values 1, 1, 4): 1, 2, 2.5. Squared differences: 2.25, 0 | 0, 1 | 2.25, 2.25, and 0, 0 for
// the lone spot.
struct NoiseCase {
  const char* name;
  std::size_t spots;
  double expected;
};

class NoiseVariance : public testing::TestWithParam<NoiseCase> {};

TEST_P(NoiseVariance, IsTheMedianSquaredDifferenceFromTheNeighbourMean) {
  const SampleMatrix all = tavri::test::samplesFromRows({{0, 3, 6, 5}, {1, 1, 4, 5}});
  const std::size_t spots = GetParam().spots;
  SampleMatrix data(2, spots);
  for (std::size_t j = 0; j < spots; ++j) {
    data(0, j) = all(0, j);
    data(1, j) = all(1, j);
  }
  std::vector<std::array<double, 3>> positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {10, 0, 0}};
  positions.resize(spots);
  EXPECT_DOUBLE_EQ(estimateNoiseVariance(data, positions, 1.5), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ComponentAnalysis, NoiseVariance,
                         testing::Values(NoiseCase{"row", 3, (1.0 + 2.25) / 2.0},  // 0 0 1 2.25 2.25 2.25
                                         NoiseCase{"loneSpotAddsZeros", 4, (0.0 + 1.0) / 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoiseVarianceInput, NeedsOnePositionPerSpectrum) {
  const SampleMatrix data = tavri::test::samplesFromRows({{1, 2}});
  EXPECT_THAT([&] { estimateNoiseVariance(data, {{0, 0, 0}}, 1.0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Expected one position per spectrum, got 1 positions for 2 spectra.")));
  EXPECT_THAT([&] { estimateNoiseVariance(SampleMatrix(0, 0), {}, 1.0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The data matrix is empty.")));
}

}  // namespace
}  // namespace tavri::math::componentanalysis
