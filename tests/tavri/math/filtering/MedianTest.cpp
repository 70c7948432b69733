#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/Median.h"

namespace tavri::math::filtering {
namespace {

TEST(Median, TakesTheMiddleOrTheMeanOfTheTwoMiddleValues) {
  EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(median({5, -1, 3}), 3.0);
  EXPECT_EQ(median({7}), 7.0);
  EXPECT_EQ(median({2, 2, 9, 9}), 5.5);
}

TEST(Median, RefusesNoValues) {
  EXPECT_THAT([] { median({}); }, testing::ThrowsMessage<InvalidParameterException>(
                                      testing::StrEq("The median of no values is undefined")));
  const double one = 1.0;
  EXPECT_THAT([&] { median(&one, 0); }, testing::ThrowsMessage<InvalidParameterException>(
                                            testing::StrEq("The median of no values is undefined")));
}

// The median as one selection among all values in their given order: the middle value, and
// for an even count the largest of the part in front of it.
double medianSelectedAmongAll(std::vector<double> values) {
  const std::size_t upper = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + upper, values.end());
  if (values.size() % 2 == 1) return values[upper];
  return (*std::max_element(values.begin(), values.begin() + upper) + values[upper]) / 2.0;
}

std::uint64_t medianBits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct MedianShape {
  std::string name;
  std::function<double(std::size_t i, std::mt19937_64& random)> value;
};

// Values of spectra and of what else asks for medians: noise, imports' cycles, long runs of
// zeros, ties, sorted runs, signed and infinite values, and values without a defined order.
const std::vector<MedianShape>& medianShapes() {
  static const std::vector<MedianShape> shapes = {
      {"uniform", [](std::size_t, std::mt19937_64& r) { return std::uniform_real_distribution<double>(-5, 5)(r); }},
      {"cycle", [](std::size_t i, std::mt19937_64&) { return static_cast<double>((i + 37) % 1000); }},
      {"mostly zeros", [](std::size_t i, std::mt19937_64& r) { return i % 9 == 0 ? std::exp(static_cast<double>(r() % 20)) : 0.0; }},
      {"few zeros", [](std::size_t i, std::mt19937_64& r) { return i % 3 == 0 ? 0.0 : static_cast<double>(r() % 7); }},
      {"one value", [](std::size_t, std::mt19937_64&) { return 3.25; }},
      {"two values", [](std::size_t i, std::mt19937_64&) { return i % 2 == 0 ? -1.0 : 1e300; }},
      {"ascending", [](std::size_t i, std::mt19937_64&) { return static_cast<double>(i) * 0.1; }},
      {"descending", [](std::size_t i, std::mt19937_64&) { return -static_cast<double>(i) / 3.0; }},
      {"organ pipe", [](std::size_t i, std::mt19937_64&) { return static_cast<double>(i % 4096 < 2048 ? i % 2048 : 4095 - i % 4096); }},
      {"heavy tail", [](std::size_t, std::mt19937_64& r) { return std::pow(10.0, std::uniform_real_distribution<double>(-30, 30)(r)); }},
      {"float spectrum", [](std::size_t, std::mt19937_64& r) { return static_cast<double>(static_cast<float>(std::gamma_distribution<double>(0.3, 100)(r))); }},
      {"infinities", [](std::size_t i, std::mt19937_64& r) {
         return i % 5 == 0 ? std::numeric_limits<double>::infinity() : i % 7 == 0 ? -std::numeric_limits<double>::infinity()
                                                                                 : static_cast<double>(r() % 100);
       }},
      {"signed zeros", [](std::size_t i, std::mt19937_64&) { return i % 3 == 0 ? -0.0 : i % 3 == 1 ? 0.0 : 1.0 * static_cast<double>(i % 2); }},
      {"signed zeros in the middle", [](std::size_t, std::mt19937_64& r) {
         const auto value = static_cast<double>(static_cast<int>(r() % 7) - 3);
         return value == 0.0 && r() % 2 == 0 ? -0.0 : value;
       }},
      {"one negative zero", [](std::size_t i, std::mt19937_64& r) { return i == 700 ? -0.0 : static_cast<double>(r() % 3); }},
      {"NaN", [](std::size_t i, std::mt19937_64& r) { return i % 101 == 5 ? std::nan("") : static_cast<double>(r() % 50); }},
  };
  return shapes;
}

// Every way to ask gives the same double to the bit as one selection among all values, for
// odd and even counts around and well above where the selection narrows the values first;
// the const form leaves the values as they were.
TEST(Median, EqualsTheSelectionAmongAllValuesToTheBit) {
  const std::vector<std::size_t> counts = {1, 2, 5, 511, 512, 513, 1999, 2000, 10000, 10001, 65537, 200000};
  for (const MedianShape& shape : medianShapes()) {
    for (const std::size_t count : counts) {
      for (std::uint64_t seed = 0; seed < 3; ++seed) {
        std::mt19937_64 random(seed * 7919 + count);
        std::vector<double> values(count);
        for (std::size_t i = 0; i < count; ++i) values[i] = shape.value(i, random);
        // Shuffled as well as in the shape's own order.
        if (seed == 2) std::shuffle(values.begin(), values.end(), random);
        const std::vector<double> given = values;
        const double expected = medianSelectedAmongAll(values);
        const std::string where = shape.name + ", " + std::to_string(count) + " values, seed " + std::to_string(seed);

        EXPECT_EQ(medianBits(median(values.data(), count)), medianBits(expected)) << where;
        EXPECT_EQ(medianBits(median(values)), medianBits(expected)) << where;
        EXPECT_TRUE(std::memcmp(values.data(), given.data(), count * sizeof(double)) == 0) << where;
        std::vector<double> reordered = values;
        EXPECT_EQ(medianBits(medianInPlace(reordered.data(), count)), medianBits(expected)) << where;
      }
    }
  }
}

}  // namespace
}  // namespace tavri::math::filtering
