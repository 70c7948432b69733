#include "tavri/math/linearRegression.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tavri/InvalidParameterException.h"

namespace tavri::math {
namespace {

TEST(linearRegression, FitsTheLineAndItsCoefficientOfDetermination) {
  // y = 2x + 1 exactly.
  LinearFit fit = linearRegression({1, 2, 3}, {3, 5, 7});
  EXPECT_DOUBLE_EQ(*fit.slope_, 2);
  EXPECT_DOUBLE_EQ(*fit.intercept_, 1);
  EXPECT_DOUBLE_EQ(*fit.rSquared_, 1);

  // Means 2 and 2, sxy = sxx = 2: the line y = x leaves residuals (0, 1, 0, −1), so
  // R² = 1 − 2 / 4.
  fit = linearRegression({3, 2, 1, 2}, {3, 3, 1, 1});
  EXPECT_DOUBLE_EQ(*fit.slope_, 1);
  EXPECT_DOUBLE_EQ(*fit.intercept_, 0);
  EXPECT_DOUBLE_EQ(*fit.rSquared_, 0.5);

  // A vector against itself: exactly the identity, exactly 1 (a table colours it full red).
  fit = linearRegression({0.1, 0.7, 5.3}, {0.1, 0.7, 5.3});
  EXPECT_EQ(*fit.slope_, 1);
  EXPECT_EQ(*fit.intercept_, 0);
  EXPECT_EQ(*fit.rSquared_, 1);
}

TEST(linearRegression, LeavesUnsetWhatEqualValuesLeaveUndefined) {
  // Equal x: no slope; 0.1 three times does not sum to a mean of exactly 0.1.
  LinearFit fit = linearRegression({0.1, 0.1, 0.1}, {1, 2, 3});
  EXPECT_FALSE(fit.slope_);
  EXPECT_FALSE(fit.intercept_);
  EXPECT_FALSE(fit.rSquared_);
  // Equal y: a flat line, but no coefficient of determination.
  fit = linearRegression({1, 2, 3}, {0.1, 0.1, 0.1});
  ASSERT_TRUE(fit.slope_);
  EXPECT_NEAR(*fit.slope_, 0, 1e-15);
  EXPECT_NEAR(*fit.intercept_, 0.1, 1e-15);
  EXPECT_FALSE(fit.rSquared_);
  fit = linearRegression({}, {});
  EXPECT_FALSE(fit.slope_);
  EXPECT_FALSE(fit.rSquared_);
  fit = linearRegression({4}, {2});
  EXPECT_FALSE(fit.slope_);
}

TEST(linearRegression, RefusesVectorsOfDifferentLengths) {
  EXPECT_THAT([] { linearRegression({1, 2}, {1}); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("The vectors must have the same size")));
}

}  // namespace
}  // namespace tavri::math
