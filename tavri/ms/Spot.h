#pragma once

#include <cstdint>
#include <limits>

namespace tavri::ms {

/// Index of a spot of the project.
using Spot = std::uint64_t;
/// The spot value that means no spot.
constexpr Spot NO_SPOT = std::numeric_limits<Spot>::max();

}  // namespace tavri::ms
