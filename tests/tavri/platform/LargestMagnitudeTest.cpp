#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tavri/platform/LargestMagnitude.h"

namespace tavri::platform {
namespace {

// The walk it must match: a value is taken where its magnitude is strictly larger.
float walkedLargestMagnitude(const std::vector<float>& values) {
  float value = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (std::abs(values[i]) > std::abs(value)) value = values[i];
  }
  return value;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Ties of sign and of zeros' signs, NaN first and later, infinities and subnormals, at every
// length from one value to past several steps of four and at every offset of the largest.
TEST(LargestMagnitude, IsTheWalksValueToTheBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float pool[] = {0.0F,  -0.0F, 1.0F, -1.0F, 2.5F, -2.5F, nan, std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 7.0F};
  std::mt19937 generator(88);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  for (std::size_t count = 1; count <= 23; ++count) {
    for (int round = 0; round < 400; ++round) {
      std::vector<float> values(count);
      for (float& value : values) value = pool[pick(generator)];
      const float expected = walkedLargestMagnitude(values);
      const float found = largestMagnitude(values.data(), count);
      ASSERT_TRUE(sameBits(found, expected))
          << "count " << count << " round " << round;
    }
  }
  // The first of equal magnitudes, past the first step of four, and a NaN after the largest.
  const std::vector<float> ties = {1, 2, -3, 0, 0, -0.0F, 3, 1, -3, nan, 2};
  EXPECT_TRUE(sameBits(largestMagnitude(ties.data(), ties.size()), -3.0F));
  const std::vector<float> lateTie = {1, 0, 0, 0, 0, -6, 6, 0, 0};
  EXPECT_TRUE(sameBits(largestMagnitude(lateTie.data(), lateTie.size()), -6.0F));
  const std::vector<float> zeros = {-0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
  EXPECT_TRUE(sameBits(largestMagnitude(zeros.data(), zeros.size()), -0.0F));
  const std::vector<float> nanFirst = {nan, 9, 9, 9, 9, 9};
  EXPECT_TRUE(std::isnan(largestMagnitude(nanFirst.data(), nanFirst.size())));
}

}  // namespace
}  // namespace tavri::platform
