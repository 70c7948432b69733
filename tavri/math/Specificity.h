#pragma once

#include "tavri/math/IScore.h"

namespace tavri::math {

/// TN / (TN + FP), the share of negatives kept out; NaN without negatives.
class Specificity : public IScore {
public:
  double score(const classification::ConfusionCounts& counts) const override;
};

}  // namespace tavri::math
