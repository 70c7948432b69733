#pragma once

#include <cstdint>
#include <vector>

#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {

/// One part of a new registration: spots, in the order they are placed, and the transform that
/// moves them from the initial registration's world coordinates.
struct RegistrationSection {
  std::vector<std::uint64_t> spots;
  TransformMatrix transform;
};

}  // namespace tavri::ms
