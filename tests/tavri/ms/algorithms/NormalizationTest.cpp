/*
 * Checks the factor that four norms compute for a spectrum: the sum of absolute values, the root
 * mean square, the largest absolute value and the median. A table of cases calls them through
 * their common interface, and a last test checks that distance applies the same norm to the
 * difference of two spectra.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/algorithms/MaxNormalization.h"
#include "tavri/ms/algorithms/MedianNormalization.h"
#include "tavri/ms/algorithms/RmsNormalization.h"
#include "tavri/ms/algorithms/TicNormalization.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::algorithms {
namespace {

using test::spectrum;

struct NormalizationCase {
  const char* name;
  // A shared pointer to the interface lets one table hold different norms and keeps the case
  // copyable.
  std::shared_ptr<math::metrics::INorm> norm;
  std::vector<double> spectrum;
  double expected;
};

void PrintTo(const NormalizationCase& c, std::ostream* out) { *out << c.name; }

class NormalizationFactors : public testing::TestWithParam<NormalizationCase> {};

TEST_P(NormalizationFactors, MatchHandComputedValues) {
  const auto& c = GetParam();
  EXPECT_DOUBLE_EQ(c.norm->norm(spectrum(c.spectrum)), c.expected);
}

// Only the median keeps signs. For (1, -2, 3, 4) it sorts to -2, 1, 3, 4 and gives 2, where
// absolute values would give 2.5. Zero and empty input give a factor of 0, so a caller that
// divides by it has to handle that.
INSTANTIATE_TEST_SUITE_P(
    Normalization, NormalizationFactors,
    testing::Values(
        NormalizationCase{"tic", std::make_shared<TicNormalization>(), {1, -2, 3, 4}, 10},
        // sqrt(1 + 4 + 9 + 16) / sqrt(4)
        NormalizationCase{"rms", std::make_shared<RmsNormalization>(), {1, -2, 3, 4}, std::sqrt(30.0) / 2},
        NormalizationCase{"max", std::make_shared<MaxNormalization>(), {1, -2, 3, -4}, 4},
        // mean of the middle values 1 and 3
        NormalizationCase{"medianEven", std::make_shared<MedianNormalization>(), {1, -2, 3, 4}, 2},
        NormalizationCase{"medianIsSigned", std::make_shared<MedianNormalization>(), {-3, 1, 2}, 1},
        NormalizationCase{"ticOfZeros", std::make_shared<TicNormalization>(), {0, 0, 0}, 0},
        NormalizationCase{"rmsOfZeros", std::make_shared<RmsNormalization>(), {0, 0, 0}, 0},
        NormalizationCase{"maxOfZeros", std::make_shared<MaxNormalization>(), {0, 0, 0}, 0},
        NormalizationCase{"medianOfZeros", std::make_shared<MedianNormalization>(), {0, 0, 0}, 0},
        NormalizationCase{"rmsOfNothing", std::make_shared<RmsNormalization>(), {}, 0},
        NormalizationCase{"medianOfNothing", std::make_shared<MedianNormalization>(), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Normalization, DistanceIsTheFactorOfTheDifference) {
  // (1, 2) - (0, 4) = (1, -2)
  EXPECT_DOUBLE_EQ(TicNormalization().distance(spectrum({1, 2}), spectrum({0, 4})), 3.0);
  // The median of 1 and -2 is -0.5, so this distance can be negative and must not be taken for a
  // metric.
  EXPECT_DOUBLE_EQ(MedianNormalization().distance(spectrum({1, 2}), spectrum({0, 4})), -0.5);
}

}  // namespace
}  // namespace tavri::ms::algorithms
