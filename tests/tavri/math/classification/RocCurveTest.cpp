/*
 * Checks RocCurve, which turns scores and 0/1 labels into confusion counts at evenly spaced
 * thresholds, and from these into specificities, sensitivities and the area under the curve. A
 * score is positive when it is strictly greater than the threshold. Both rate vectors have a fixed
 * end point before and after the thresholds' values, so they are two longer than the counts. A
 * curve can also be built from counts alone, and both routes have to agree exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/classification/RocCurve.h"

namespace tavri::math::classification {
namespace {

MATCHER_P4(HasRocCounts, tp, tn, fp, fn, "") {
  return arg.truePositives_ == static_cast<std::uint64_t>(tp) && arg.trueNegatives_ == static_cast<std::uint64_t>(tn) &&
         arg.falsePositives_ == static_cast<std::uint64_t>(fp) && arg.falseNegatives_ == static_cast<std::uint64_t>(fn);
}

TEST(RocCurve, SeparatedScoresGiveAnAreaOfOne) {
  const RocCurve curve({1, 2, 3, 4}, {0, 0, 1, 1}, 4);
  EXPECT_THAT(curve.thresholds_, testing::ElementsAre(1, 2, 3, 4));
  // At threshold 1 the scores 2, 3 and 4 are greater: two true positives and one false positive,
  // while the score 1 itself is a true negative.
  EXPECT_THAT(curve.counts_, testing::ElementsAre(HasRocCounts(2, 1, 1, 0), HasRocCounts(2, 2, 0, 0),
                                                  HasRocCounts(1, 2, 0, 1), HasRocCounts(0, 2, 0, 2)));
  EXPECT_THAT(curve.specificities_, testing::ElementsAre(0, 0.5, 1, 1, 1, 1));
  EXPECT_THAT(curve.sensitivities_, testing::ElementsAre(1, 1, 1, 0.5, 0, 0));
  EXPECT_DOUBLE_EQ(curve.auc_, 1.0);
}

TEST(RocCurve, EqualScoresGiveOneHalf) {
  const RocCurve curve({2, 2, 2}, {1, 0, 1}, 3);
  EXPECT_THAT(curve.thresholds_, testing::ElementsAre(2, 2, 2));
  // No score exceeds 2, so the inner points all have specificity 1 and sensitivity 0. What is left
  // is the straight line between the end points, with area 0.5.
  EXPECT_THAT(curve.specificities_, testing::ElementsAre(0, 1, 1, 1, 1));
  EXPECT_THAT(curve.sensitivities_, testing::ElementsAre(1, 0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(curve.auc_, 0.5);
}

TEST(RocCurve, ThresholdsAreEvenlySpacedAndEndAtTheExtremes) {
  // Step (0.7 - 0.1) / 3 = 0.2; NaN scores take no part in the range and are never positive.
  const RocCurve curve({0.7, 0.1, std::nan(""), 0.4}, {1, 0, 1, 0}, 4);
  ASSERT_EQ(curve.thresholds_.size(), 4u);
  EXPECT_EQ(curve.thresholds_[0], 0.1);
  EXPECT_DOUBLE_EQ(curve.thresholds_[1], 0.3);
  EXPECT_DOUBLE_EQ(curve.thresholds_[2], 0.5);
  EXPECT_EQ(curve.thresholds_[3], 0.7);
  // At 0.1 the score 0.7 is a true positive, 0.4 a false positive, 0.1 a true negative, and the
  // NaN with label 1 a false negative.
  EXPECT_THAT(curve.counts_[0], HasRocCounts(1, 1, 1, 1));

  // A single threshold sits at the maximum, here 3, so no score is positive and the one labelled 1
  // is missed.
  const RocCurve single({3, 1, 2}, {1, 0, 0}, 1);
  EXPECT_THAT(single.thresholds_, testing::ElementsAre(3));
  EXPECT_THAT(single.counts_, testing::ElementsAre(HasRocCounts(0, 2, 0, 1)));
}

TEST(RocCurve, NoPositivesGiveNotANumber) {
  const RocCurve curve({1, 2, 3}, {0, 0, 0}, 2);
  // Index 0 is the fixed end point; 1 and 2 belong to the thresholds, where the sensitivity is 0 /
  // 0.
  EXPECT_TRUE(std::isnan(curve.sensitivities_[1]));
  EXPECT_TRUE(std::isnan(curve.sensitivities_[2]));
  EXPECT_TRUE(std::isnan(curve.auc_));
}

TEST(RocCurve, FromCountsEqualsFromScores) {
  const RocCurve fromScores({0.3, 0.9, 0.5, 0.1, 0.8}, {0, 1, 1, 0, 0}, 5);
  const RocCurve fromCounts(fromScores.counts_);
  EXPECT_TRUE(fromCounts.thresholds_.empty());
  EXPECT_EQ(fromCounts.specificities_, fromScores.specificities_);
  EXPECT_EQ(fromCounts.sensitivities_, fromScores.sensitivities_);
  EXPECT_EQ(fromCounts.auc_, fromScores.auc_);

  // Without counts just the two end points remain, which again enclose one half.
  const RocCurve empty(std::vector<ConfusionCounts>{});
  EXPECT_THAT(empty.specificities_, testing::ElementsAre(0, 1));
  EXPECT_THAT(empty.sensitivities_, testing::ElementsAre(1, 0));
  EXPECT_DOUBLE_EQ(empty.auc_, 0.5);
}

TEST(RocCurve, RefusesInputWithoutACurve) {
  using testing::StrEq;
  using testing::ThrowsMessage;
  EXPECT_THAT([] { RocCurve({}, {}, 4); },
              ThrowsMessage<InvalidParameterException>(StrEq("A ROC curve needs at least one score")));
  EXPECT_THAT([] { RocCurve({1, 2}, {1}, 4); },
              ThrowsMessage<InvalidParameterException>(StrEq("A ROC curve needs one label per score")));
  EXPECT_THAT([] { RocCurve({1, 2}, {1, 0}, 0); },
              ThrowsMessage<InvalidParameterException>(StrEq("A ROC curve needs at least one threshold")));
}

}  // namespace
}  // namespace tavri::math::classification
