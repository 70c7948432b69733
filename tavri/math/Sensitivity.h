#pragma once

#include "tavri/math/IScore.h"

namespace tavri::math {

/// TP / (TP + FN), the share of positives found; NaN without positives.
class Sensitivity : public IScore {
public:
  double score(const classification::ConfusionCounts& counts) const override;
};

}  // namespace tavri::math
