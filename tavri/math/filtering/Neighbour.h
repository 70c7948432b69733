#pragma once

#include <array>
#include <cstddef>

namespace tavri::math::filtering {

/// One spatial neighbour of a spot.
struct Neighbour {
  /// Spot index of the neighbour.
  std::size_t index = 0;
  /// Distance of the two spots under the metric of the search.
  double distance = 0.0;
  /// (neighbour position - spot position) / distance; not a number for two spots at the
  /// same place. The record kept at the neighbour carries the negated direction.
  std::array<double, 3> direction{};
};

}  // namespace tavri::math::filtering
