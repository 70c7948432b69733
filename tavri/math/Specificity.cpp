/*
 * Converts to double before dividing: 9 true negatives and 3 false positives give 0.75, not 0.
 */
#include "tavri/math/Specificity.h"

#include <cstdint>

namespace tavri::math {

double Specificity::score(const classification::ConfusionCounts& counts) const {
  const std::uint64_t negatives = counts.trueNegatives_ + counts.falsePositives_;
  return static_cast<double>(counts.trueNegatives_) / static_cast<double>(negatives);
}

}  // namespace tavri::math
