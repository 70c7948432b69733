/*
 * Transposes a float matrix in bands of four rows: 4 by 4 blocks go through a register transpose,
 * and scalar loops copy what is left over.
 */
#include "tavri/platform/FloatTranspose.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tavri::platform {

void transposeFloats(const float* source, std::size_t sourceStride, std::size_t rows, std::size_t columns, float* target,
                     std::size_t targetStride) {
  std::size_t r = 0;
#if defined(__SSE2__)
  for (; r + 4 <= rows; r += 4) {
    const float* row = source + r * sourceStride;
    std::size_t c = 0;
    for (; c + 4 <= columns; c += 4) {
      __m128 r0 = _mm_loadu_ps(row + c);
      __m128 r1 = _mm_loadu_ps(row + sourceStride + c);
      __m128 r2 = _mm_loadu_ps(row + 2 * sourceStride + c);
      __m128 r3 = _mm_loadu_ps(row + 3 * sourceStride + c);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      // Source column c becomes target row c, so the four registers land one targetStride apart.
      float* out = target + c * targetStride + r;
      _mm_storeu_ps(out, r0);
      _mm_storeu_ps(out + targetStride, r1);
      _mm_storeu_ps(out + 2 * targetStride, r2);
      _mm_storeu_ps(out + 3 * targetStride, r3);
    }
    // With 6 rows and 5 columns, the block above takes columns 0 to 3 of rows 0 to 3, this loop
    // takes their column 4, and the last loop takes rows 4 and 5.
    for (; c < columns; ++c) {
      for (std::size_t k = 0; k < 4; ++k) target[c * targetStride + r + k] = row[k * sourceStride + c];
    }
  }
#endif
  for (; r < rows; ++r) {
    const float* row = source + r * sourceStride;
    for (std::size_t c = 0; c < columns; ++c) target[c * targetStride + r] = row[c];
  }
}

}  // namespace tavri::platform
