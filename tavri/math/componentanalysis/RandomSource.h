#pragma once

#include <cstdint>

namespace tavri::math::componentanalysis {

/// The random integers of the random initialisation. By default they come from the runtime's
/// rand, which nothing here seeds; a thread may switch to a seeded generator of the same range
/// so that its runs can be repeated (tests do).
class RandomSource {
public:
  /// The next integer from 0 to RAND_MAX for the calling thread.
  static int next();
  /// From now on the calling thread draws from a generator started with this seed.
  static void seed(std::uint32_t seed);
  /// From now on the calling thread draws from the runtime's rand again.
  static void useRuntime();
};

}  // namespace tavri::math::componentanalysis
