/*
 * Converts and multiplies arrays of floats and doubles, four at a time with SSE2, and one at a
 * time for the remainder or without it. Both paths apply the same operations to an element, so its
 * result does not depend on which path it takes.
 */
#include "tavri/platform/ValueVectors.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavri::platform {

void widenFloats(const char* bytes, std::size_t count, double* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    const __m128 four = _mm_loadu_ps(reinterpret_cast<const float*>(bytes + i * sizeof(float)));
    _mm_storeu_pd(out + i, _mm_cvtps_pd(four));
    // The conversion reads just the two low floats, so the high pair is moved down first.
    _mm_storeu_pd(out + i + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
  }
#endif
  for (; i < count; ++i) {
    float value;
    // memcpy because bytes need not be aligned for a float.
    std::memcpy(&value, bytes + i * sizeof(float), sizeof(float));
    out[i] = static_cast<double>(value);
  }
}

void keepNormalProducts(const double* fractions, const float* values, std::size_t count, float* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d smallest = _mm_set1_pd(std::numeric_limits<double>::min());
  const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
  const auto productOf = [&](__m128d fraction, __m128 twoValues, __m128& kept) {
    const __m128d product = _mm_mul_pd(fraction, _mm_cvtps_pd(twoValues));
    const __m128d magnitude = _mm_and_pd(product, absMask);
    // Zeros and subnormals fail the first comparison, infinities the second, and NaN fails both.
    const __m128d normal = _mm_and_pd(_mm_cmpge_pd(magnitude, smallest), _mm_cmple_pd(magnitude, largest));
    kept = _mm_cvtpd_ps(product);
    return normal;
  };
  for (; i + 4 <= count; i += 4) {
    const __m128 four = _mm_loadu_ps(values + i);
    __m128 low;
    __m128 high;
    const __m128d normalLow = productOf(_mm_loadu_pd(fractions + i), four, low);
    const __m128d normalHigh = productOf(_mm_loadu_pd(fractions + i + 2), _mm_movehl_ps(four, four), high);
    // Adding zero turns -0 into +0: a product of -1e-60 is a normal double but rounds to -0 as a
    // float.
    const __m128 kept = _mm_add_ps(_mm_setzero_ps(), _mm_movelh_ps(low, high));
    // Each 64-bit mask is two equal 32-bit halves; taking lanes 0 and 2 of both gives one 32-bit
    // mask per product.
    const __m128 normal = _mm_shuffle_ps(_mm_castpd_ps(normalLow), _mm_castpd_ps(normalHigh), _MM_SHUFFLE(2, 0, 2, 0));
    _mm_storeu_ps(out + i, _mm_and_ps(kept, normal));
  }
#endif
  for (; i < count; ++i) {
    const double product = fractions[i] * static_cast<double>(values[i]);
    out[i] = std::isnormal(product) ? 0.0F + static_cast<float>(product) : 0.0F;
  }
}

}  // namespace tavri::platform
