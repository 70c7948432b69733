#pragma once

#include <cstddef>

namespace tavri::platform {

/// What one pass over values found about the band [low, high]: the values below, inside and
/// above it (a NaN is none of them), and how many of all are -0.0.
struct BandCounts {
  std::size_t below = 0;
  std::size_t kept = 0;
  std::size_t above = 0;
  std::size_t negativeZeros = 0;
};

/// Counts the n values against the band and moves those inside it to the front of kept, in
/// their order. kept is values itself, or has room for n + 8 values: the fastest pass stores
/// eight at a time, the values kept first.
BandCounts keepBand(const double* values, std::size_t n, double low, double high, double* kept);

}  // namespace tavri::platform
