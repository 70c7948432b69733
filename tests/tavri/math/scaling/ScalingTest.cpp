/*
 * Checks how each scaling turns a sample matrix, one feature per row and one sample per column,
 * into an offset and a quotient per feature. A scaling gets these from fit() or from
 * setFromMeanAndVariance(), and scale() then changes a matrix or vector in place to (value -
 * offset) / quotient. So fit() has to come before scale(), and an unfitted scaling changes
 * nothing. Most cases share one small matrix with two constant features, where a quotient of zero
 * or NaN would spoil the division.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/math/scaling/LevelScaling.h"
#include "tavri/math/scaling/MinMaxScaling.h"
#include "tavri/math/scaling/ParetoScaling.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"

namespace tavri::math::scaling {
namespace {

using Vector = boost::numeric::ublas::vector<double>;

Vector scalingVector(std::initializer_list<double> values) {
  Vector v(values.size());
  std::copy(values.begin(), values.end(), v.begin());
  return v;
}

std::vector<double> scalingValues(const Vector& v) { return std::vector<double>(v.begin(), v.end()); }

// Three features over three samples: a spread one, a constant 0, a constant 0.1 (whose variance
// formula rounds to -1.7e-18 in floating point).
SampleMatrix scalingSamples() {
  SampleMatrix m(3, 3);
  const double rows[3][3] = {{1, 2, 6}, {0, 0, 0}, {0.1, 0.1, 0.1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = rows[i][j];
  return m;
}

TEST(Scaling, FitDerivesOffsetsAndQuotients) {
  // Feature 0: mean 3, sample variance (1 + 4 + 36) / 2 - 3/2 * 9 = 7.
  const double variance = 7.0;
  // Feature 1 has variance 0 and feature 2 a slightly negative one, whose square root is NaN; both
  // quotients must come out as 1.
  UnitVarianceScaling unit;
  unit.fit(scalingSamples());
  EXPECT_EQ(scalingValues(unit.getOffset())[0], 3.0);
  EXPECT_NEAR(unit.getQuotient()[0], std::sqrt(variance), 1e-12);
  EXPECT_EQ(unit.getQuotient()[1], 1.0);
  EXPECT_EQ(unit.getQuotient()[2], 1.0) << "a constant feature is only shifted, never divided by NaN";

  ParetoScaling pareto;
  pareto.fit(scalingSamples());
  // The Pareto quotient is the variance itself, 7, with no square root taken.
  EXPECT_NEAR(pareto.getQuotient()[0], variance, 1e-12);
  EXPECT_EQ(pareto.getQuotient()[2], 1.0);

  LevelScaling level;
  level.fit(scalingSamples());
  // Level scaling divides by the mean and shifts nothing, so its offset stays empty. The zero mean
  // of feature 1 becomes a quotient of 1.
  EXPECT_TRUE(level.getOffset().empty());
  EXPECT_EQ(level.getQuotient()[0], 3.0);
  EXPECT_EQ(level.getQuotient()[1], 1.0);
  EXPECT_NEAR(level.getQuotient()[2], 0.1, 1e-15);

  MinMaxScaling minMax;
  minMax.fit(scalingSamples());
  // The offset is the minimum and the quotient the range: 6 - 1 = 5 for feature 0, while the zero
  // ranges of the constant features become 1.
  EXPECT_EQ(scalingValues(minMax.getOffset()), (std::vector<double>{1.0, 0.0, 0.1}));
  EXPECT_EQ(scalingValues(minMax.getQuotient()), (std::vector<double>{5.0, 1.0, 1.0}));
}

TEST(Scaling, ScaledSamplesHaveUnitVarianceAndZeroFeaturesStayZero) {
  SampleMatrix m = scalingSamples();
  UnitVarianceScaling unit;
  unit.fit(m);
  unit.scale(m);
  // Feature 0 becomes -2, -1 and 3, each over sqrt(7): the sum is 0 and the squares add up to 14 /
  // 7 = 2, which over n - 1 = 2 gives 1.
  double sum = 0, sumOfSquares = 0;
  for (int j = 0; j < 3; ++j) {
    sum += m(0, j);
    sumOfSquares += m(0, j) * m(0, j);
    EXPECT_EQ(m(1, j), 0.0);
    EXPECT_NEAR(m(2, j), 0.0, 1e-15);
  }
  EXPECT_NEAR(sum, 0.0, 1e-12);
  EXPECT_NEAR(sumOfSquares / 2.0, 1.0, 1e-12);
}

TEST(Scaling, MinMaxMapsNegativeFeaturesOntoTheUnitRange) {
  SampleMatrix m(1, 3);
  m(0, 0) = -5;
  m(0, 1) = -3;
  m(0, 2) = -1;
  MinMaxScaling minMax;
  minMax.fit(m);
  // Offset -5 and quotient -1 - (-5) = 4, so -3 becomes 2 / 4 = 0.5.
  minMax.scale(m);
  EXPECT_EQ(m(0, 0), 0.0);
  EXPECT_EQ(m(0, 1), 0.5);
  EXPECT_EQ(m(0, 2), 1.0);
}

TEST(Scaling, FitNeedsTwoColumns) {
  const std::vector<std::shared_ptr<IScaling>> scalings = {std::make_shared<UnitVarianceScaling>(),
                                                           std::make_shared<LevelScaling>(),
                                                           std::make_shared<ParetoScaling>(),
                                                           std::make_shared<MinMaxScaling>()};
  SampleMatrix one(2, 1);
  one(0, 0) = 4;
  one(1, 0) = 5;
  for (const auto& scaling : scalings) {
    // The objects are new, so empty vectors afterwards show that neither one column nor none made
    // fit() store anything.
    scaling->fit(one);
    scaling->fit(SampleMatrix(2, 0));
    EXPECT_TRUE(scaling->getOffset().empty());
    EXPECT_TRUE(scaling->getQuotient().empty());
  }
}

TEST(Scaling, QuotientZerosBecomeOneExceptThroughTheConstructor) {
  AbstractScaling scaling;
  // The setter replaces a zero by 1, whereas the constructor below keeps it as given.
  scaling.setQuotient(scalingVector({2, 0, 0.5}));
  EXPECT_EQ(scalingValues(scaling.getQuotient()), (std::vector<double>{2, 1, 0.5}));
  const AbstractScaling stored(scalingVector({1, 1, 1}), scalingVector({2, 0, 0.5}));
  EXPECT_EQ(stored.getQuotient()[1], 0.0);
  Vector sample = scalingVector({3, 5, 2});
  stored.scale(sample);
  // (3 - 1) / 2 = 1 and (2 - 1) / 0.5 = 2; the element with the zero quotient is left unchecked.
  EXPECT_EQ(sample[0], 1.0);
  EXPECT_EQ(sample[2], 2.0);
}

TEST(Scaling, DefaultIsTheIdentity) {
  AbstractScaling identity;
  // The base class reports success but takes nothing over from the mean and variance, so scaling
  // stays the identity for vectors of other lengths too.
  EXPECT_TRUE(identity.setFromMeanAndVariance(scalingVector({1}), scalingVector({4})));
  SampleMatrix m = scalingSamples();
  identity.scale(m);
  EXPECT_EQ(m(0, 2), 6.0);
  Vector v = scalingVector({7, 8});
  identity.scale(v);
  EXPECT_EQ(scalingValues(v), (std::vector<double>{7, 8}));
}

TEST(Scaling, FromMeanAndVariance) {
  UnitVarianceScaling unit;
  // The negative variance has no real square root, so its quotient falls back to 1.
  EXPECT_TRUE(unit.setFromMeanAndVariance(scalingVector({1, 2}), scalingVector({4, -1})));
  EXPECT_EQ(scalingValues(unit.getQuotient()), (std::vector<double>{2, 1}));
  ParetoScaling pareto;
  EXPECT_TRUE(pareto.setFromMeanAndVariance(scalingVector({1, 2}), scalingVector({4, 0})));
  EXPECT_EQ(scalingValues(pareto.getQuotient()), (std::vector<double>{4, 1}));
  LevelScaling level;
  EXPECT_TRUE(level.setFromMeanAndVariance(scalingVector({1, 2}), scalingVector({4, 0})));
  EXPECT_TRUE(level.getOffset().empty());
  EXPECT_EQ(scalingValues(level.getQuotient()), (std::vector<double>{1, 2}));
  MinMaxScaling minMax;
  // Mean and variance do not determine a minimum and a range, so the call returns false and leaves
  // the offset empty.
  EXPECT_FALSE(minMax.setFromMeanAndVariance(scalingVector({1}), scalingVector({4})));
  EXPECT_TRUE(minMax.getOffset().empty());
}

}  // namespace
}  // namespace tavri::math::scaling
