/*
 * Turns scores and labels into confusion counts per threshold, then into curve points and an area.
 * Both constructors end in computePointsAndArea(), which reads only counts_, so the counts must be
 * complete before it runs.
 */
#include "tavri/math/classification/RocCurve.h"

#include <cmath>
#include <limits>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/Sensitivity.h"
#include "tavri/math/Specificity.h"

namespace tavri::math::classification {

RocCurve::RocCurve(const std::vector<double>& scores, const std::vector<std::uint8_t>& labels,
                   std::size_t thresholdCount) {
  if (scores.empty()) throw InvalidParameterException("A ROC curve needs at least one score");
  if (labels.size() != scores.size()) throw InvalidParameterException("A ROC curve needs one label per score");
  if (thresholdCount == 0) throw InvalidParameterException("A ROC curve needs at least one threshold");

  // Scores that are not numbers take no part in the range (and are never predicted positive).
  double min = std::numeric_limits<double>::quiet_NaN();
  double max = std::numeric_limits<double>::quiet_NaN();
  for (double score : scores) {
    if (std::isnan(score)) continue;
    // Both bounds start as not-a-number, so the first usable score sets them. Without one they
    // stay that way, and so does every threshold.
    if (std::isnan(min) || score < min) min = score;
    if (std::isnan(max) || score > max) max = score;
  }
  thresholds_.resize(thresholdCount);
  if (thresholdCount == 1) {
    thresholds_[0] = max;
  } else {
    const double step = (max - min) / static_cast<double>(thresholdCount - 1);
    thresholds_[0] = min;
    // Scores from 0 to 10 with 5 thresholds give a step of 2.5 and inner thresholds 2.5, 5 and
    // 7.5. The two ends are assigned directly, so rounding cannot move them off the smallest and
    // largest score.
    for (std::size_t k = 1; k + 1 < thresholdCount; ++k) thresholds_[k] = static_cast<double>(k) * step + min;
    thresholds_[thresholdCount - 1] = max;
  }

  counts_.assign(thresholdCount, ConfusionCounts());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const bool positive = labels[i] != 0;
    for (std::size_t k = 0; k < thresholdCount; ++k) {
      const bool predictedPositive = scores[i] > thresholds_[k];
      ConfusionCounts& counts = counts_[k];
      if (positive) {
        ++(predictedPositive ? counts.truePositives_ : counts.falseNegatives_);
      } else {
        ++(predictedPositive ? counts.falsePositives_ : counts.trueNegatives_);
      }
    }
  }
  computePointsAndArea();
}

RocCurve::RocCurve(std::vector<ConfusionCounts> counts) : counts_(std::move(counts)) { computePointsAndArea(); }

void RocCurve::computePointsAndArea() {
  const std::size_t t = counts_.size();
  // Two entries more than thresholds: the fixed end points take indices 0 and t + 1, and threshold
  // k lands at k + 1.
  specificities_.assign(t + 2, 0.0);
  sensitivities_.assign(t + 2, 0.0);
  specificities_[0] = 0.0;
  sensitivities_[0] = 1.0;
  const Specificity specificity;
  const Sensitivity sensitivity;
  for (std::size_t k = 0; k < t; ++k) {
    specificities_[k + 1] = specificity.score(counts_[k]);
    sensitivities_[k + 1] = sensitivity.score(counts_[k]);
  }
  specificities_[t + 1] = 1.0;
  sensitivities_[t + 1] = 0.0;

  auc_ = 0.0;
  for (std::size_t i = 1; i < t + 2; ++i) {
    // One threshold with specificity 0.8 and sensitivity 0.6 gives 0.8 * 1.6 * 0.5 + 0.2 * 0.6 *
    // 0.5 = 0.7.
    auc_ += (specificities_[i] - specificities_[i - 1]) * (sensitivities_[i - 1] + sensitivities_[i]) * 0.5;
  }
}

}  // namespace tavri::math::classification
