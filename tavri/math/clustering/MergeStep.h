#pragma once

#include <cstddef>

namespace tavri::math::clustering {

/// One join of two clusters, each named by its smallest item index; first_ < second_, and the
/// joined cluster is named first_ afterwards. Steps order by height alone.
struct MergeStep {
  MergeStep(std::size_t first, std::size_t second, float height)
      : first_(first), second_(second), height_(height) {}

  bool operator<(const MergeStep& other) const { return height_ < other.height_; }

  std::size_t first_;
  std::size_t second_;
  float height_;
};

}  // namespace tavri::math::clustering
