/*
 * Checks the Benjamini-Hochberg adjustment of p-values in three ways: against values worked out by
 * hand, against a direct quadratic implementation on random input, and with a NaN among the
 * numbers. Results are compared index by index, so the adjustment must return them in input order
 * although it works on ranks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "tavri/math/tests/FalseDiscoveryRate.h"

namespace tavri::math::tests {
namespace {

using testing::DoubleNear;

struct FdrCase {
  // Becomes the suffix of the generated test name, so it must be unique in the suite and hold only
  // letters, digits or underscores.
  const char* name;
  std::vector<double> pValues;
  std::vector<double> expected;
};

class FdrAdjustment : public testing::TestWithParam<FdrCase> {};

TEST_P(FdrAdjustment, MatchesHandComputedValues) {
  const auto adjusted = adjustPValuesBenjaminiHochberg(GetParam().pValues);
  ASSERT_EQ(adjusted.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < adjusted.size(); ++i) {
    EXPECT_NEAR(adjusted[i], GetParam().expected[i], 1e-12) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(FalseDiscoveryRate, FdrAdjustment,
                         testing::Values(
                             // Ranks 1..4 hold 0.01, 0.03, 0.04, 0.2: 0.04·4/3 = 0.0533…; 0.03·4/2 = 0.06 is lowered to
                             // 0.0533…; 0.01·4/1 = 0.04.
                             FdrCase{"fourValues", {0.01, 0.04, 0.03, 0.2}, {0.04, 0.16 / 3, 0.16 / 3, 0.2}},
                             FdrCase{"empty", {}, {}}, FdrCase{"single", {0.3}, {0.3}},
                             // 0.6·2/1 = 1.2 stays 1.2: nothing is capped at 1.
                             FdrCase{"noCapAtOne", {0.6, 1.2}, {1.2, 1.2}},
                             // Ties: 0.02·3/1 = 0.06, 0.02·3/2 = 0.03, 0.5 stays; min from the top gives 0.03 for both.
                             FdrCase{"ties", {0.02, 0.5, 0.02}, {0.03, 0.5, 0.03}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Textbook form: the adjusted value of rank r is the minimum of n·p(k)/k over the ranks k ≥ r.
std::vector<double> fdrTextbook(const std::vector<double>& p) {
  // Sorts indices instead of values so that each result can go back to its input position. For
  // {0.5, 0.1} the order is {1, 0}: rank 1 gets min(2 * 0.1 / 1, 2 * 0.5 / 2) = 0.2, stored at
  // index 1, and rank 2 gets 0.5, stored at index 0. The input must hold no NaN, which would break
  // the ordering that the sort relies on.
  const std::size_t n = p.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  std::vector<double> result(n);
  for (std::size_t r = 0; r < n; ++r) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = r; k < n; ++k) best = std::min(best, n * p[order[k]] / static_cast<double>(k + 1));
    result[order[r]] = best;
  }
  return result;
}

TEST(FalseDiscoveryRate, AgreesWithTheTextbookFormAndKeepsItsProperties) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int round = 0; round < 20; ++round) {
    // Sizes run from 1 to 96, so the single-value case is covered as well.
    std::vector<double> p(1 + round * 5);
    // Rounded to two digits so that ties occur.
    for (auto& value : p) value = std::round(uniform(random) * 100.0) / 100.0;
    const auto adjusted = adjustPValuesBenjaminiHochberg(p);
    const auto expected = fdrTextbook(p);
    // The highest rank has the factor n / n = 1, and each minimum includes that rank, so no
    // adjusted value can exceed the largest input.
    const double largest = *std::max_element(p.begin(), p.end());
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_NEAR(adjusted[i], expected[i], 1e-12);
      EXPECT_GE(adjusted[i], p[i]);
      EXPECT_LE(adjusted[i], largest);
      for (std::size_t j = 0; j < p.size(); ++j) {
        if (p[i] <= p[j]) {
          // Equal inputs meet this check in both directions, which forces their adjusted values to
          // be exactly equal.
          EXPECT_LE(adjusted[i], adjusted[j]);
        }
      }
    }
  }
}

TEST(FalseDiscoveryRate, LeavesNotANumberInPlaceAndRanksItLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Numbers 0.01 and 0.04 rank 1 and 2 of n = 3: 0.04·3/2 = 0.06, 0.01·3/1 = 0.03.
  const auto adjusted = adjustPValuesBenjaminiHochberg({0.04, nan, 0.01});
  // The NaN still counts towards n. With n = 2 the value 0.04 would stay 0.04 instead of rising to
  // 0.06.
  ASSERT_EQ(adjusted.size(), 3u);
  EXPECT_THAT(adjusted[0], DoubleNear(0.06, 1e-12));
  EXPECT_TRUE(std::isnan(adjusted[1]));
  EXPECT_THAT(adjusted[2], DoubleNear(0.03, 1e-12));
}

}  // namespace
}  // namespace tavri::math::tests
