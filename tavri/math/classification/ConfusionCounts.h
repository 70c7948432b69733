#pragma once

#include <cstdint>

namespace tavri::math::classification {

/// The four outcomes of classifying samples at one threshold, in this order.
struct ConfusionCounts {
  std::uint64_t truePositives_ = 0;   ///< positive and predicted positive
  std::uint64_t trueNegatives_ = 0;   ///< negative and predicted negative
  std::uint64_t falsePositives_ = 0;  ///< negative and predicted positive
  std::uint64_t falseNegatives_ = 0;  ///< positive and predicted negative
};

}  // namespace tavri::math::classification
