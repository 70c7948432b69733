/*
 * Scores one hand-filled confusion count, expecting 3 / (3 + 1) = 0.75 for sensitivity and 4 / (4
 * + 1) = 0.8 for specificity, and expects NaN from both for a count left as constructed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tavri/math/Sensitivity.h"
#include "tavri/math/Specificity.h"

namespace tavri::math {
namespace {

TEST(Scores, SensitivityAndSpecificityOfACount) {
  classification::ConfusionCounts counts;
  counts.truePositives_ = 3;
  counts.trueNegatives_ = 4;
  counts.falsePositives_ = 1;
  counts.falseNegatives_ = 1;
  EXPECT_DOUBLE_EQ(Sensitivity().score(counts), 0.75);
  EXPECT_DOUBLE_EQ(Specificity().score(counts), 0.8);

  const classification::ConfusionCounts none;
  EXPECT_TRUE(std::isnan(Sensitivity().score(none)));
  EXPECT_TRUE(std::isnan(Specificity().score(none)));
}

}  // namespace
}  // namespace tavri::math
