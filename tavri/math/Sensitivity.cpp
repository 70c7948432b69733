/*
 * Converts to double before dividing: 8 true positives and 2 false negatives give 0.8, not 0.
 */
#include "tavri/math/Sensitivity.h"

#include <cstdint>

namespace tavri::math {

double Sensitivity::score(const classification::ConfusionCounts& counts) const {
  const std::uint64_t positives = counts.truePositives_ + counts.falseNegatives_;
  return static_cast<double>(counts.truePositives_) / static_cast<double>(positives);
}

}  // namespace tavri::math
