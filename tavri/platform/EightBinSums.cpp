/*
 * Adds factor-scaled float samples, widened to double, to a running sum, sum of squares and
 * maximum per bin. addEightBins takes a run of spots with eight bins each and one factor per spot;
 * addSpotToBins takes one spot over a variable number of bins. Each chooses between an AVX-512
 * loop and a scalar loop, and the vector loops keep the scalar order of operations. Totals build
 * on what the caller passes in, so the caller sets the starting values and may feed the data in
 * several calls.
 */
#include "tavri/platform/EightBinSums.h"

#include <cmath>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tavri::platform {
namespace {

void addEightBinsOneByOne(EightBinSums& sums, const float* values, std::size_t count, const double* factors) {
  for (std::size_t spot = 0; spot < count; ++spot) {
    for (std::size_t bin = 0; bin < 8; ++bin) {
      // The samples lie spot after spot, so bin 3 of spot 2 is values[19].
      const double x = factors[spot] * static_cast<double>(values[spot * 8 + bin]);
      const double magnitude = std::abs(x);
      // min() is the smallest positive normal double, not the most negative one. Zeros, subnormals
      // and infinities fall outside the range, and a NaN fails both comparisons, so none of them
      // reaches the totals.
      const bool usable = magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max();
      sums.sum[bin] += usable ? x : 0.0;
      sums.squares[bin] += usable ? x * x : 0.0;
      sums.maximum[bin] = usable && x > sums.maximum[bin] ? x : sums.maximum[bin];
    }
  }
}

void addSpotToBinsOneByOne(double* sum, double* squares, double* maximum, const float* values, std::size_t count,
                           double factor) {
  for (std::size_t bin = 0; bin < count; ++bin) {
    const double x = factor * static_cast<double>(values[bin]);
    // Written without a branch: adding 0.0 leaves a sum of normal numbers as it is, to the bit.
    const double magnitude = std::abs(x);
    const bool usable = magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max();
    sum[bin] += usable ? x : 0.0;
    squares[bin] += usable ? x * x : 0.0;
    // The maximum is of signed values: x = -3 leaves a maximum of 0 unchanged.
    maximum[bin] = usable && x > maximum[bin] ? x : maximum[bin];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight bins per instruction, each lane the scalar rule's operations in the same order.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void addSpotToBinsAtOnce(double* sum, double* squares,
                                                                                         double* maximum,
                                                                                         const float* values,
                                                                                         std::size_t count,
                                                                                         double factor) {
  const __m512d smallest = _mm512_set1_pd(std::numeric_limits<double>::min());
  const __m512d largest = _mm512_set1_pd(std::numeric_limits<double>::max());
  const __m512d scale = _mm512_set1_pd(factor);
  std::size_t bin = 0;
  for (; bin + 8 <= count; bin += 8) {
    const __m512d x = _mm512_mul_pd(scale, _mm512_cvtps_pd(_mm256_loadu_ps(values + bin)));
    const __m512d magnitude = _mm512_abs_pd(x);
    // The second comparison runs only in lanes that passed the first, and ordered comparisons are
    // false for NaN, so a set bit means the same as the scalar usable.
    const __mmask8 usable =
        _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(magnitude, smallest, _CMP_GE_OQ), magnitude, largest, _CMP_LE_OQ);
    // Lanes that are not usable add 0.0, as in the scalar rule.
    _mm512_storeu_pd(sum + bin, _mm512_add_pd(_mm512_loadu_pd(sum + bin), _mm512_maskz_mov_pd(usable, x)));
    _mm512_storeu_pd(squares + bin,
                     _mm512_add_pd(_mm512_loadu_pd(squares + bin), _mm512_maskz_mov_pd(usable, _mm512_mul_pd(x, x))));
    const __m512d old = _mm512_loadu_pd(maximum + bin);
    // Lanes that are not usable, or not greater, write their old maximum back.
    _mm512_storeu_pd(maximum + bin, _mm512_mask_mov_pd(old, _mm512_mask_cmp_pd_mask(usable, x, old, _CMP_GT_OQ), x));
  }
  _mm256_zeroupper();
  // Takes the bins left after the last full eight: for a count of 21 the loop handles 0 to 15 and
  // this call 16 to 20.
  addSpotToBinsOneByOne(sum + bin, squares + bin, maximum + bin, values + bin, count - bin, factor);
}

// Without fused multiply-adds: x * x is rounded before it is added, as one bin at a time does.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void addEightBinsAtOnce(EightBinSums& sums,
                                                                                        const float* values,
                                                                                        std::size_t count,
                                                                                        const double* factors) {
  const __m512d smallest = _mm512_set1_pd(std::numeric_limits<double>::min());
  const __m512d largest = _mm512_set1_pd(std::numeric_limits<double>::max());
  // The totals stay in registers over all spots and are written back once after the loop. No tail
  // is needed, as a spot fills exactly one register.
  __m512d sum = _mm512_loadu_pd(sums.sum);
  __m512d squares = _mm512_loadu_pd(sums.squares);
  __m512d maximum = _mm512_loadu_pd(sums.maximum);
  for (std::size_t spot = 0; spot < count; ++spot) {
    const __m512d x = _mm512_mul_pd(_mm512_set1_pd(factors[spot]), _mm512_cvtps_pd(_mm256_loadu_ps(values + spot * 8)));
    const __m512d magnitude = _mm512_abs_pd(x);
    const __mmask8 usable =
        _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(magnitude, smallest, _CMP_GE_OQ), magnitude, largest, _CMP_LE_OQ);
    sum = _mm512_add_pd(sum, _mm512_maskz_mov_pd(usable, x));
    squares = _mm512_add_pd(squares, _mm512_maskz_mov_pd(usable, _mm512_mul_pd(x, x)));
    maximum = _mm512_mask_mov_pd(maximum, _mm512_mask_cmp_pd_mask(usable, x, maximum, _CMP_GT_OQ), x);
  }
  _mm512_storeu_pd(sums.sum, sum);
  _mm512_storeu_pd(sums.squares, squares);
  _mm512_storeu_pd(sums.maximum, maximum);
  // Clean upper halves for the SSE code that follows on this thread.
  _mm256_zeroupper();
}
#endif

}  // namespace

void addEightBins(EightBinSums& sums, const float* values, std::size_t count, const double* factors) {
#if defined(__x86_64__) && defined(__GNUC__)
  // Checked once, at the first call. Without AVX-512F the vector function would stop on an illegal
  // instruction, so the scalar loop runs instead.
  static const bool atOnce = __builtin_cpu_supports("avx512f");
  if (atOnce) {
    addEightBinsAtOnce(sums, values, count, factors);
    return;
  }
#endif
  addEightBinsOneByOne(sums, values, count, factors);
}

void addSpotToBins(double* sum, double* squares, double* maximum, const float* values, std::size_t count,
                   double factor) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool atOnce = __builtin_cpu_supports("avx512f");
  if (atOnce) {
    addSpotToBinsAtOnce(sum, squares, maximum, values, count, factor);
    return;
  }
#endif
  addSpotToBinsOneByOne(sum, squares, maximum, values, count, factor);
}

}  // namespace tavri::platform
