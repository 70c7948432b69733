#include "tavri/ms/MeanSpectrumSums.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

}  // namespace
}  // namespace tavri::ms
