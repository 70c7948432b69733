#pragma once

#include "tavri/math/classification/ConfusionCounts.h"

namespace tavri::math {

/// A score of one confusion count.
class IScore {
public:
  virtual ~IScore() = default;
  virtual double score(const classification::ConfusionCounts& counts) const = 0;
};

}  // namespace tavri::math
