#include "tavri/platform/FiniteValues.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavri::platform {
namespace {

// With the sign cleared, an infinity or NaN is at least the pattern of an infinity: subtracting
// that pattern leaves the top bit clear only for them.
template <typename T>
bool finiteValuesScalar(const T* values, std::size_t n) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  constexpr Bits infinity = static_cast<Bits>(sizeof(T) == 4 ? 0x7f800000ULL : 0x7ff0000000000000ULL);
  constexpr Bits magnitude = static_cast<Bits>(~Bits{0}) >> 1;
  Bits seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Bits bits;
    std::memcpy(&bits, values + i, sizeof bits);
    seen |= ~((bits & magnitude) - infinity);
  }
  return (seen & ~magnitude) == 0;
}

}  // namespace

bool allFinite(const float* values, std::size_t n) {
  std::size_t i = 0;
  bool finite = true;
#if defined(__SSE2__)
  const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
  const __m128i infinity = _mm_set1_epi32(0x7f800000);
  const __m128i ones = _mm_set1_epi32(-1);
  __m128i seen = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    seen = _mm_or_si128(seen, _mm_andnot_si128(_mm_sub_epi32(_mm_and_si128(bits, magnitude), infinity), ones));
  }
  finite = _mm_movemask_ps(_mm_castsi128_ps(seen)) == 0;
#endif
  return finiteValuesScalar(values + i, n - i) && finite;
}

bool allFinite(const double* values, std::size_t n) { return finiteValuesScalar(values, n); }

}  // namespace tavri::platform
