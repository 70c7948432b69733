#include "tavri/platform/FloatTranspose.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tavri::platform {
namespace {

// Tiles of every shape up to 9 x 9 inside larger arrays land transposed at their place, bit for
// bit (NaN payloads kept), and nothing beyond them is written.
TEST(FloatTranspose, CopiesEveryShapeTransposedAndNothingElse) {
  constexpr std::size_t sourceStride = 13;
  constexpr std::size_t targetStride = 11;
  std::vector<float> source(sourceStride * 12);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const std::uint32_t bits = 0x7fc00000U + static_cast<std::uint32_t>(i);  // NaNs with distinct payloads
    std::memcpy(&source[i], &bits, sizeof bits);
  }
  for (std::size_t rows = 0; rows <= 9; ++rows) {
    for (std::size_t columns = 0; columns <= 9; ++columns) {
      std::vector<float> target(targetStride * 12, 7.0F);
      transposeFloats(source.data() + sourceStride + 2, sourceStride, rows, columns, target.data() + targetStride + 1,
                      targetStride);
      for (std::size_t c = 0; c < 12; ++c) {
        for (std::size_t r = 0; r < targetStride; ++r) {
          const bool inside = c >= 1 && c < 1 + columns && r >= 1 && r < 1 + rows;
          const float expected = inside ? source[(r - 1 + 1) * sourceStride + 2 + (c - 1)] : 7.0F;
          EXPECT_EQ(std::memcmp(&target[c * targetStride + r], &expected, sizeof expected), 0)
              << rows << " x " << columns << " at " << c << ", " << r;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavri::platform
