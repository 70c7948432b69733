#include "tavri/ms/IonImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace tavri::ms {
namespace {

using Doubles = boost::numeric::ublas::vector<double>;

// The image as plain loops over the spots in order compute it: every spot's rows combined from
// +0 (the sum for the mean, max(sum, value) else), for the mean divided by the rows, then
// divided by its factor in single precision; the bounds are the first of equal values met.
struct ScalarImage {
  std::vector<double> raw;
  std::vector<double> intensities;
  double lower = std::numeric_limits<double>::infinity();
  double upper = -std::numeric_limits<double>::infinity();
  bool numbersOnly = true;
};

ScalarImage scalarImage(const std::vector<std::vector<float>>& rows, const std::vector<float>& factors, bool mean) {
  ScalarImage image;
  const std::size_t spots = factors.size();
  image.raw.assign(spots, 0.0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < spots; ++i) {
      const double value = row[i];
      image.raw[i] = mean ? image.raw[i] + value : (image.raw[i] < value ? value : image.raw[i]);
    }
  }
  if (mean) {
    for (double& sum : image.raw) sum /= static_cast<double>(rows.size());
  }
  for (std::size_t i = 0; i < spots; ++i) {
    const double v = static_cast<double>(static_cast<float>(image.raw[i]) / factors[i]);
    image.intensities.push_back(v);
    image.lower = v < image.lower ? v : image.lower;
    image.upper = image.upper < v ? v : image.upper;
    image.numbersOnly = image.numbersOnly && v == v;
  }
  return image;
}

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Bit for bit, NaNs and the signs of zeros included; the first spot that differs.
void expectSameBits(const Doubles& actual, const std::vector<double>& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(bitsOf(actual[i]), bitsOf(expected[i])) << what << " at spot " << i << ": " << actual[i] << " for "
                                                      << expected[i];
  }
}

void expectSameRange(const IonImage::Normalized& actual, const ScalarImage& expected) {
  EXPECT_EQ(actual.numbersOnly, expected.numbersOnly);
  ASSERT_EQ(actual.range.has_value(), expected.lower <= expected.upper);
  if (!actual.range) return;
  EXPECT_EQ(bitsOf(actual.range->lower()), bitsOf(expected.lower)) << actual.range->lower();
  EXPECT_EQ(bitsOf(actual.range->upper()), bitsOf(expected.upper)) << actual.range->upper();
}

struct IonImageShape {
  const char* name;
  std::size_t spots;
  std::size_t rows;
  bool odd;  // NaNs, infinities, zeros of both signs among the values, zero factors
};

// Values of every kind the project may hold, from a fixed linear congruential sequence.
struct IonImageInput {
  std::vector<std::vector<float>> rows;
  std::vector<float> factors;
};

IonImageInput ionImageInput(const IonImageShape& shape) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525U + 1013904223U;
    return state >> 8;
  };
  IonImageInput input;
  input.rows.assign(shape.rows, std::vector<float>(shape.spots));
  for (auto& row : input.rows) {
    for (float& value : row) {
      const std::uint32_t r = next();
      value = static_cast<float>(r % 100000) / 7.0F - 2000.0F;
      if (!shape.odd) continue;
      switch (r % 23) {
        case 0: value = std::numeric_limits<float>::quiet_NaN(); break;
        case 1: value = 0.0F; break;
        case 2: value = -0.0F; break;
        case 3: value = std::numeric_limits<float>::infinity(); break;
        default: break;
      }
    }
  }
  input.factors.resize(shape.spots);
  for (float& factor : input.factors) {
    const std::uint32_t r = next();
    factor = 0.25F + static_cast<float>(r % 1000) / 300.0F;
    if (shape.odd && r % 29 == 0) factor = 0.0F;
  }
  return input;
}

class IonImageSums : public testing::TestWithParam<std::tuple<IonImageShape, bool>> {};

// The image from its rows both ways the load takes: every row added, the sums divided and
// normalised after; and the last row added, divided and normalised in one pass.
TEST_P(IonImageSums, MatchScalarLoopsBitForBit) {
  const auto& [shape, mean] = GetParam();
  const IonImageInput input = ionImageInput(shape);
  const ScalarImage expected = scalarImage(input.rows, input.factors, mean);
  const double rows = static_cast<double>(shape.rows);

  Doubles raw(shape.spots);
  for (std::size_t row = 0; row < shape.rows; ++row) {
    IonImage::addRow(input.rows[row].data(), shape.spots, &raw[0], mean, row == 0);
  }
  if (mean) IonImage::divide(&raw[0], shape.spots, rows);
  Doubles intensities;
  const IonImage::Normalized apart = IonImage::normalize(raw, input.factors, intensities);
  expectSameBits(raw, expected.raw, "raw, apart");
  expectSameBits(intensities, expected.intensities, "intensities, apart");
  expectSameRange(apart, expected);

  Doubles fusedRaw(shape.spots);
  for (std::size_t row = 0; row + 1 < shape.rows; ++row) {
    IonImage::addRow(input.rows[row].data(), shape.spots, &fusedRaw[0], mean, row == 0);
  }
  Doubles fused;
  const IonImage::Normalized together = IonImage::addLastRowAndNormalize(
      input.rows.back().data(), rows, mean, shape.rows == 1, fusedRaw, input.factors, fused);
  expectSameBits(fusedRaw, expected.raw, "raw, in one pass");
  expectSameBits(fused, expected.intensities, "intensities, in one pass");
  expectSameRange(together, expected);
}

// Four spots go at once and large images in up to four parts of 2^16 spots and more: the table
// has single spots, tails of one to three spots after the fours, and images of two and four
// parts with tails.
INSTANTIATE_TEST_SUITE_P(
    Shapes, IonImageSums,
    testing::Combine(testing::Values(IonImageShape{"oneSpotOneBin", 1, 1, false},
                                     IonImageShape{"threeSpotsSeveralBins", 3, 4, true},
                                     IonImageShape{"fourSpots", 4, 2, true},
                                     IonImageShape{"fiveSpots", 5, 1, true},
                                     IonImageShape{"sevenSpotsSeveralBins", 7, 3, true},
                                     IonImageShape{"plainNumbers", 1001, 3, false},
                                     IonImageShape{"twoPartsWithATail", (std::size_t{1} << 17) + 5, 2, true},
                                     IonImageShape{"fourPartsWithATail", (std::size_t{1} << 18) + 3, 1, true}),
                     testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Mean" : "Maximum");
    });

// Of the zeros of both signs the first in the spots' order is the bound, whatever lane holds it.
TEST(IonImage, AZeroBoundIsTheFirstZero) {
  const std::vector<float> factors(9, 1.0F);
  for (const bool negativeFirst : {false, true}) {
    Doubles raw(9);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = 1.0 + static_cast<double>(i);
    // Spot 2 is lane 2 of the first four, spot 5 lane 1 of the next: lane by lane spot 5 comes first.
    raw[2] = negativeFirst ? -0.0 : 0.0;
    raw[5] = negativeFirst ? 0.0 : -0.0;
    Doubles intensities;
    const IonImage::Normalized normalized = IonImage::normalize(raw, factors, intensities);
    ASSERT_TRUE(normalized.range);
    EXPECT_EQ(std::signbit(normalized.range->lower()), negativeFirst);
    EXPECT_EQ(normalized.range->upper(), 9.0);
  }
}

// The images' floats: every value rounded as a cast rounds it, over runs with and without a tail
// after the fours, NaN, infinities, zeros of both signs, doubles beyond a float's range and below
// its smallest subnormal included.
TEST(IonImage, NarrowsAsACastRoundsEveryValue) {
  const std::vector<double> values{1.0 / 3.0, -0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1e39, -1e39,
                                   1e-46, -2.5e-45, std::numeric_limits<double>::infinity(), 16777217.0, -7.25};
  for (std::size_t count = 0; count <= values.size(); ++count) {
    std::vector<float> narrowed(count, 42.0F);
    IonImage::narrow(values.data(), count, narrowed.data());
    for (std::size_t i = 0; i < count; ++i) {
      const float cast = static_cast<float>(values[i]);
      EXPECT_EQ(std::memcmp(&narrowed[i], &cast, sizeof(cast)), 0) << "value " << i << " of " << count;
    }
  }
}

}  // namespace
}  // namespace tavri::ms
