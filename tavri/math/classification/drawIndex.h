#pragma once

#include <cstdint>
#include <random>

namespace tavri::math::classification {

/// A uniformly drawn index in [0, size - 1]. Draws 32-bit values until one falls outside the
/// incomplete last bucket, so that every index is equally likely; size 1 gives 0 without a
/// draw. size must be between 1 and 2^32.
std::uint64_t drawIndex(std::mt19937& generator, std::uint64_t size);

}  // namespace tavri::math::classification
