#include "tavri/ms/MeanSpectrumSums.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace tavri::ms {
namespace {

// Three spots over three bins; the third spot is one value shorter. Bin 0 gets 2, 4 and 6
// scaled by 0.5 (1, 2, 3): mean 2, sample variance 1. Bin 1 holds 0, -0 and an infinity, none
// usable: its sums stay 0 although three spots count (a float's subnormal is a normal double
// and counts). Bin 2 gets 8 and NaN:
// one value, 4 after scaling: mean 4 / 3.
TEST(MeanSpectrumSums, LeavesOutUnusableValuesButCountsEverySpot) {
  MeanSpectrumSums sums(3);
  const std::vector<float> first{2.0F, 0.0F, 8.0F};
  const std::vector<float> second{4.0F, -0.0F, std::numeric_limits<float>::quiet_NaN()};
  const std::vector<float> third{6.0F, std::numeric_limits<float>::infinity()};
  sums.add(first.data(), first.size(), 0.5);
  sums.add(second.data(), second.size(), 0.5);
  sums.add(third.data(), third.size(), 0.5);
  std::vector<double> mean;
  std::vector<double> variances;
  sums.finish(3, mean, variances);
  EXPECT_EQ(mean, (std::vector<double>{2.0, 0.0, 4.0 / 3.0}));
  EXPECT_DOUBLE_EQ(variances[0], 1.0);
  EXPECT_EQ(variances[1], 0.0);
  // Σx² / (n - 1) - n / (n - 1) m² = 16 / 2 - 1.5 · 16 / 9
  EXPECT_DOUBLE_EQ(variances[2], 8.0 - 1.5 * 16.0 / 9.0);
  EXPECT_EQ(sums.getMaximum(), (std::vector<double>{3.0, 0.0, 4.0}));
}

TEST(MeanSpectrumSums, NoSpotGivesZerosOneSpotNoVarianceAndAMeanSpectrumCountsAsItsSpots) {
  MeanSpectrumSums sums(2);
  std::vector<double> mean{7.0};
  std::vector<double> variances{7.0};
  sums.finish(0, mean, variances);
  EXPECT_EQ(mean, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(variances, (std::vector<double>{0.0, 0.0}));
  const std::vector<float> one{3.0F, 5.0F};
  sums.add(one.data(), one.size(), 1.0);
  sums.finish(1, mean, variances);
  EXPECT_EQ(mean, (std::vector<double>{3.0, 5.0}));
  EXPECT_EQ(variances, (std::vector<double>{0.0, 0.0}));
  // Two more spots, given as their mean spectrum: values 1 and 5 in bin 0, 5 and 5 in bin 1.
  sums.addMeanSpectrum({3.0, 5.0}, {8.0, 0.0}, {5.0, 5.0}, 2);
  sums.finish(3, mean, variances);
  EXPECT_EQ(mean, (std::vector<double>{3.0, 5.0}));
  EXPECT_DOUBLE_EQ(variances[0], 4.0);  // 1, 3, 5
  EXPECT_NEAR(variances[1], 0.0, 1e-12);
  EXPECT_EQ(sums.getMaximum(), (std::vector<double>{5.0, 5.0}));
}

std::vector<std::uint64_t> meanSpectrumSumsBits(const MeanSpectrumSums& sums, std::uint64_t spots) {
  std::vector<double> mean;
  std::vector<double> variances;
  sums.finish(spots, mean, variances);
  std::vector<std::uint64_t> bits;
  for (const std::vector<double>* values : std::initializer_list<const std::vector<double>*>{&mean, &variances, &sums.getMaximum()}) {
    for (const double value : *values) {
      std::uint64_t word = 0;
      std::memcpy(&word, &value, sizeof word);
      bits.push_back(word);
    }
  }
  return bits;
}

// Eight bins side by side give every bin the same bits as adding it alone, over spots with
// values that do not count (zeros, a float's smallest subnormal scaled below a double's
// normal range, infinities, NaN), negative values and factors, in runs of a few to many spots
// after sums already under way.
TEST(MeanSpectrumSums, EightBinsAtOnceGiveTheSameBitsAsOneBinAtATime) {
  std::mt19937_64 random(7);
  const std::vector<float> special{0.0F, -0.0F, std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::infinity(), std::nanf(""), 1e30F, -2.5F};
  for (const std::size_t spots : {0, 1, 3, 100, 1001}) {
    std::vector<float> values(10 * spots);  // 10 bins, bin-major: bin b's spots side by side
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = random() % 5 == 0 ? special[random() % special.size()]
                                    : std::uniform_real_distribution<float>(-10.0F, 1000.0F)(random);
    }
    std::vector<double> factors(spots);
    for (double& factor : factors) factor = random() % 9 == 0 ? 1e-300 : std::uniform_real_distribution<double>(-3.0, 7.0)(random);

    MeanSpectrumSums alone(10);
    MeanSpectrumSums together(10);
    // Some sums under way first, the same in both.
    const std::vector<float> first{3.5F, -1.0F, 9.0F, 2.0F, 0.0F, 7.0F, 1.0F, 4.0F, 6.0F, 5.0F};
    alone.add(first.data(), first.size(), 0.75);
    together.add(first.data(), first.size(), 0.75);
    for (std::size_t bin = 0; bin < 10; ++bin) alone.addSpots(bin, values.data() + bin * spots, spots, factors.data());
    std::vector<float> interleaved(8 * spots);
    for (std::size_t spot = 0; spot < spots; ++spot) {
      for (std::size_t bin = 0; bin < 8; ++bin) interleaved[spot * 8 + bin] = values[(bin + 1) * spots + spot];
    }
    together.addEightBins(1, interleaved.data(), spots, factors.data());
    together.addSpots(0, values.data(), spots, factors.data());
    together.addSpots(9, values.data() + 9 * spots, spots, factors.data());
    EXPECT_EQ(meanSpectrumSumsBits(together, spots + 1), meanSpectrumSumsBits(alone, spots + 1)) << spots << " spots";
  }
}

// A spot added over a range of bins, as the import adds each spectrum, gives every bin the same
// bits as the bin taking its spots alone, for ranges that start and end anywhere.
TEST(MeanSpectrumSums, ARangeOfBinsGivesTheSameBitsAsOneBinAtATime) {
  std::mt19937_64 random(11);
  const std::vector<float> special{0.0F, -0.0F, std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                   std::nanf(""), 3e38F, -2.5F};
  constexpr std::size_t bins = 37;
  constexpr std::size_t spots = 50;
  std::vector<float> spectra(spots * bins);  // spot-major, as spectra are stored
  for (float& value : spectra) {
    value = random() % 4 == 0 ? special[random() % special.size()]
                              : std::uniform_real_distribution<float>(-10.0F, 1000.0F)(random);
  }
  std::vector<double> factors(spots);
  for (double& factor : factors) factor = random() % 7 == 0 ? 1e-300 : std::uniform_real_distribution<double>(-3.0, 7.0)(random);
  for (const auto& [firstBin, endBin] : std::vector<std::pair<std::size_t, std::size_t>>{{0, bins}, {3, 29}, {9, 17}, {5, 6}, {30, 80}}) {
    MeanSpectrumSums alone(bins);
    MeanSpectrumSums ranged(bins);
    std::vector<float> column(spots);
    for (std::size_t bin = firstBin; bin < std::min(endBin, bins); ++bin) {
      for (std::size_t spot = 0; spot < spots; ++spot) column[spot] = spectra[spot * bins + bin];
      alone.addSpots(bin, column.data(), spots, factors.data());
    }
    for (std::size_t spot = 0; spot < spots; ++spot) ranged.addBins(&spectra[spot * bins], firstBin, endBin, factors[spot]);
    EXPECT_EQ(meanSpectrumSumsBits(ranged, spots), meanSpectrumSumsBits(alone, spots)) << firstBin << " to " << endBin;
  }
}

}  // namespace
}  // namespace tavri::ms
