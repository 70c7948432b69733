#include "tavri/platform/LargestMagnitude.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavri::platform {

// The largest magnitude first, then the first value of it: the same value as the walk, since
// the walk keeps the first value that reaches the largest magnitude. MAXPS answers its second
// operand when the first is NaN, so a NaN never enters the running maxima.
float largestMagnitude(const float* values, std::size_t count) {
  const float head = values[0];
  if (std::isnan(head)) return head;
  float largest = std::abs(head);
  std::size_t i = 1;
#if defined(__SSE2__)
  if (count >= 5) {
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 maxima = _mm_set1_ps(largest);
    for (; i + 4 <= count; i += 4) maxima = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(values + i), magnitudeMask), maxima);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, maxima);
    for (const float lane : lanes) largest = lane > largest ? lane : largest;
  }
#endif
  for (; i < count; ++i) {
    const float magnitude = std::abs(values[i]);
    largest = magnitude > largest ? magnitude : largest;
  }
  if (largest == std::abs(head)) return head;
  i = 1;
  while (std::abs(values[i]) != largest) ++i;
  return values[i];
}

}  // namespace tavri::platform
