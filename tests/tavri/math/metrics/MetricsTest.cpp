/*
 * Checks the correlation distance on a table of vector pairs and the three norms through their
 * shared interface. Each table row becomes its own named test, comparing the distance with one
 * minus the correlation or, for constant vectors, with a fixed value. The norms are held as INorm
 * pointers and used again as IMetric, so one loop covers the norm, the distance it induces and its
 * symmetry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tavri/math/metrics/CorrelationDistance.h"
#include "tavri/math/metrics/l1Norm.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/math/metrics/linfNorm.h"

namespace tavri::math::metrics {
namespace {

using Vector = boost::numeric::ublas::vector<double>;

// The vector gets its size first because std::copy only overwrites existing elements.
Vector metricsVector(std::initializer_list<double> values) {
  Vector v(values.size());
  std::copy(values.begin(), values.end(), v.begin());
  return v;
}

// The name becomes part of the test name, so it must be unique and contain only letters, digits
// and underscores.
struct CorrelationCase {
  const char* name;
  Vector x;
  Vector y;
  double expected;
};

class CorrelationDistanceCases : public testing::TestWithParam<CorrelationCase> {};

TEST_P(CorrelationDistanceCases, GivesTheDistance) {
  EXPECT_NEAR(CorrelationDistance().distance(GetParam().x, GetParam().y), GetParam().expected, 1e-12);
}

// Constant vectors have no correlation: two of them count as distance 0 even when their values
// differ, one against a varying vector as 2. ScaledAndShifted has y = 2x + 10, so r = 1 and the
// distance is 0.
INSTANTIATE_TEST_SUITE_P(
    Metrics, CorrelationDistanceCases,
    testing::Values(CorrelationCase{"Itself", metricsVector({1, 5, 2}), metricsVector({1, 5, 2}), 0},
                    CorrelationCase{"ConstantItself", metricsVector({3, 3}), metricsVector({3, 3}), 0},
                    CorrelationCase{"TwoDifferentConstants", metricsVector({3, 3}), metricsVector({4, 4}), 0},
                    CorrelationCase{"ConstantFirst", metricsVector({3, 3, 3}), metricsVector({1, 2, 3}), 2},
                    CorrelationCase{"ConstantSecond", metricsVector({1, 2, 3}), metricsVector({3, 3, 3}), 2},
                    CorrelationCase{"Negated", metricsVector({1, 2, 4}), metricsVector({-1, -2, -4}), 2},
                    CorrelationCase{"ZeroAgainstNonConstant", metricsVector({0, 0, 0}), metricsVector({1, 0, 2}), 2},
                    CorrelationCase{"ScaledAndShifted", metricsVector({1, 2, 3}), metricsVector({12, 14, 16}), 0},
                    // x = (1, 0, -1), y = (0, 1, 0): centred products sum to 0, so r = 0
                    CorrelationCase{"Uncorrelated", metricsVector({1, 0, -1}), metricsVector({0, 1, 0}), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A NaN must come out as NaN, not as one of the fixed distances for constant vectors.
TEST(Metrics, CorrelationDistanceLetsNotANumberThrough) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(CorrelationDistance().distance(metricsVector({1, nan}), metricsVector({1, 2}))));
}

TEST(Metrics, NormsAndTheirDistances) {
  // The difference of the two vectors is (2, 3): 2 + 3 = 5, the root of 4 + 9, and the larger
  // entry 3.
  const std::vector<std::pair<std::shared_ptr<INorm>, double>> cases = {
      {std::make_shared<l1Norm>(), 5.0}, {std::make_shared<l2Norm>(), std::sqrt(13.0)}, {std::make_shared<linfNorm>(), 3.0}};
  for (const auto& [norm, expected] : cases) {
    EXPECT_DOUBLE_EQ(norm->distance(metricsVector({1, 2}), metricsVector({3, 5})), expected);
    EXPECT_EQ(norm->norm(Vector()), 0.0);
    const std::shared_ptr<IMetric> metric = norm;  // usable wherever a metric is asked for
    EXPECT_DOUBLE_EQ(metric->distance(metricsVector({3, 5}), metricsVector({1, 2})), expected);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN sits between the numbers, so it must neither replace the 2 already found nor hide what
  // follows.
  EXPECT_EQ(linfNorm().norm(metricsVector({-2, nan, 1})), 2.0);
  EXPECT_EQ(l1Norm().norm(metricsVector({-2, 3})), 5.0);
}

}  // namespace
}  // namespace tavri::math::metrics
