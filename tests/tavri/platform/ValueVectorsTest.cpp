/*
 * Holds two vector routines to plain scalar arithmetic, bit for bit. For each prefix of the same
 * eleven values, the floats are widened from an odd address, multiplied by their fractions in a
 * second call, and compared with results computed one at a time.
 */
#include "tavri/platform/ValueVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tavri::platform {
namespace {

// The widened values and the kept products are those of one value at a time, to the bit, from
// any address and for every length.
TEST(ValueVectors, VectorsGiveTheScalarResultsToTheBit) {
  const std::vector<float> values = {1.5F, -0.0F, 0.0F, 1e-40F, 3e38F, -7.25F, std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 0.1F, -1e-30F, 65504.0F};
  const std::vector<double> fractions = {1.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0, 0.5, 1.0, 1.0,
                                         1e-300, 1e300, 1.0};
  for (std::size_t count = 0; count <= values.size(); ++count) {
    // The spare first byte puts the floats one past the start of the buffer, an address not
    // aligned for float.
    std::vector<char> bytes(1 + count * sizeof(float));
    std::memcpy(bytes.data() + 1, values.data(), count * sizeof(float));
    std::vector<double> widened(count);
    widenFloats(bytes.data() + 1, count, widened.data());
    std::vector<float> kept(count, 99.0F);
    keepNormalProducts(fractions.data(), values.data(), count, kept.data());
    for (std::size_t i = 0; i < count; ++i) {
      const double wide = static_cast<double>(values[i]);
      // memcmp rather than ==, because NaN equals nothing and -0.0 equals 0.0.
      EXPECT_EQ(0, std::memcmp(&widened[i], &wide, sizeof wide)) << count << " " << i;
      const double product = fractions[i] * wide;
      // Zero, subnormal, infinite and NaN products become 0. The test is on the double: 1e-40F is
      // subnormal as a float but normal once widened, so it is kept.
      const float expected = std::isnormal(product) ? 0.0F + static_cast<float>(product) : 0.0F;
      EXPECT_EQ(0, std::memcmp(&kept[i], &expected, sizeof expected)) << count << " " << i;
    }
  }
}

}  // namespace
}  // namespace tavri::platform
