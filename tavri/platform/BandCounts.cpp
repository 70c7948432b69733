#include "tavri/platform/BandCounts.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tavri::platform {
namespace {

constexpr std::uint64_t kBandNegativeZero = std::uint64_t{1} << 63;

BandCounts keepBandOneByOne(const double* values, std::size_t n, double low, double high, double* kept) {
  BandCounts counts;
  for (std::size_t i = 0; i < n; ++i) {
    const double value = values[i];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    counts.below += static_cast<std::size_t>(value < low);
    counts.above += static_cast<std::size_t>(value > high);
    counts.negativeZeros += static_cast<std::size_t>(bits == kBandNegativeZero);
    // Stored whether kept or not: no branch to mispredict on values in random order.
    kept[counts.kept] = value;
    counts.kept += static_cast<std::size_t>((value >= low) & (value <= high));
  }
  return counts;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight values a step; the lanes stored beyond those kept land on values already read, or in
// kept's room of 8 beyond n. The compress goes to a register: to memory it is slow on some
// processors.
__attribute__((target("avx512f,popcnt"))) BandCounts keepBandEightByEight(const double* values, std::size_t n,
                                                                           double low, double high, double* kept) {
  const __m512d lows = _mm512_set1_pd(low);
  const __m512d highs = _mm512_set1_pd(high);
  const __m512i negativeZero = _mm512_set1_epi64(static_cast<long long>(kBandNegativeZero));
  BandCounts counts;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m512d value = _mm512_loadu_pd(values + i);
    const __mmask8 under = _mm512_cmp_pd_mask(value, lows, _CMP_LT_OQ);
    const __mmask8 over = _mm512_cmp_pd_mask(value, highs, _CMP_GT_OQ);
    const __mmask8 inside = _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(value, lows, _CMP_GE_OQ), value, highs, _CMP_LE_OQ);
    const __mmask8 zeros = _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(value), negativeZero);
    counts.below += static_cast<std::size_t>(__builtin_popcount(under));
    counts.above += static_cast<std::size_t>(__builtin_popcount(over));
    counts.negativeZeros += static_cast<std::size_t>(__builtin_popcount(zeros));
    _mm512_storeu_pd(kept + counts.kept, _mm512_maskz_compress_pd(inside, value));
    counts.kept += static_cast<std::size_t>(__builtin_popcount(inside));
  }
  // The compiler leaves the upper halves of the registers dirty here; every SSE instruction of
  // the thread after it would pay for that (the mean spectra ran three times slower).
  _mm256_zeroupper();
  const BandCounts tail = keepBandOneByOne(values + i, n - i, low, high, kept + counts.kept);
  counts.below += tail.below;
  counts.kept += tail.kept;
  counts.above += tail.above;
  counts.negativeZeros += tail.negativeZeros;
  return counts;
}
#endif

}  // namespace

BandCounts keepBand(const double* values, std::size_t n, double low, double high, double* kept) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool eightByEight = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt");
  if (eightByEight) return keepBandEightByEight(values, n, low, high, kept);
#endif
  return keepBandOneByOne(values, n, low, high, kept);
}

}  // namespace tavri::platform
