#pragma once

#include <cstddef>

namespace tavri::math::clustering {

/// One join of two clusters, each named by its smallest item index; first < second, and the
/// joined cluster is named first afterwards. Steps order by height alone.
struct MergeStep {
  MergeStep(std::size_t first, std::size_t second, float height) : first(first), second(second), height(height) {}

  bool operator<(const MergeStep& other) const { return height < other.height; }

  std::size_t first;
  std::size_t second;
  float height;
};

}  // namespace tavri::math::clustering
