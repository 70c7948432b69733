#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavri/math/classification/ConfusionCounts.h"

namespace tavri::math::classification {

/// Receiver operating characteristic of one score that separates positives from negatives:
/// the confusion counts at evenly spaced thresholds, the curve points from (specificity 0,
/// sensitivity 1) through the thresholds in ascending order to (1, 0), and the area under it
/// by the trapezoid rule over specificity. A plain record: read the fields directly.
class RocCurve {
public:
  /// Sweeps thresholdCount thresholds from the smallest to the largest score (only the
  /// largest for a single threshold); a sample is predicted positive when its score is
  /// strictly above the threshold. labels: nonzero marks a positive, one per score.
  RocCurve(const std::vector<double>& scores, const std::vector<std::uint8_t>& labels, std::size_t thresholdCount);
  /// Points and area of counts made elsewhere, one per threshold in ascending order;
  /// thresholds_ stays empty.
  explicit RocCurve(std::vector<ConfusionCounts> counts);

  std::vector<ConfusionCounts> counts_;
  std::vector<double> thresholds_;
  std::vector<double> specificities_;
  std::vector<double> sensitivities_;
  double auc_ = 0.0;

private:
  void computePointsAndArea();
};

}  // namespace tavri::math::classification
