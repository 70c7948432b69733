#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/algorithms/estimateSigma.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::algorithms {
namespace {

using test::spectrum;
using Vector = boost::numeric::ublas::vector<double>;

// The caller's limits: five peaks, symmetry 5.01, at least two widths after ten rejections.
double estimateWithDefaults(const Vector& v) { return estimateSigma(v, 5, 5.01, 2, 10); }


void addGaussian(Vector& v, double centre, double sigma, double height) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double d = static_cast<double>(i) - centre;
    v(i) += height * std::exp(-d * d / (2 * sigma * sigma));
  }
}

class GaussianWidth : public testing::TestWithParam<double> {};

TEST_P(GaussianWidth, IsFoundExactlyOnTheGrid) {
  Vector v(101, 0.0);
  addGaussian(v, 50, GetParam(), 1.0);
  EXPECT_EQ(estimateWithDefaults(v), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EstimateSigma, GaussianWidth, testing::Values(1.0, 2.0, 3.0, 5.0));

TEST(EstimateSigma, NoStrictMaximumGivesZero) {
  EXPECT_EQ(estimateWithDefaults(spectrum({1, 2, 3, 4, 5})), 0.0);
  EXPECT_EQ(estimateWithDefaults(spectrum({2, 2, 2, 2})), 0.0);
  EXPECT_EQ(estimateWithDefaults(spectrum({3, 3, 1, 1})), 0.0) << "plateaus are no strict maxima";
  EXPECT_EQ(estimateWithDefaults(Vector()), 0.0);
}

TEST(EstimateSigma, ASingleSampleOnEachFlankGivesTheSmallestWidth) {
  EXPECT_EQ(estimateWithDefaults(spectrum({0, 1, 0})), 0.75);
  Vector v = spectrum({0, 3, 4, 0});
  EXPECT_EQ(peakFlanks(v, 2), (std::pair<std::uint32_t, std::uint32_t>(1, 1)));
  EXPECT_EQ(estimatePeakSigma(v, 2, {1, 1}), 0.75);
  // The window (v[1], v[2]) is normalised in place: (3, 4) / 5.
  EXPECT_DOUBLE_EQ(v(1), 0.6);
  EXPECT_DOUBLE_EQ(v(2), 0.8);
}

TEST(PeakFlanks, ReachDownToWhereTheSignalRisesAgain) {
  // Left: 2 >= 1 then the scan stops at index 1; right: 2 >= 1, 1 >= 1, then the end is near.
  const Vector v = spectrum({0, 1, 2, 3, 2, 1, 1, 0});
  EXPECT_EQ(peakFlanks(v, 3), (std::pair<std::uint32_t, std::uint32_t>(2, 3)));
  // Left: 3, 2, 1, then 6 rises again; right: 8 rises right away.
  const Vector w = spectrum({5, 6, 1, 2, 3, 9, 4, 8, 8});
  EXPECT_EQ(peakFlanks(w, 5), (std::pair<std::uint32_t, std::uint32_t>(3, 1)));
}

// A high peak at 2 with a left flank of 1 and a right flank of 10 (rejected), and a Gaussian of
// width 2 at 25 whose flanks are 13 samples each.
Vector rejectedAndAcceptedPeak() {
  Vector v(40, 0.0);
  v(2) = 10;
  for (std::size_t i = 3; i <= 12; ++i) {
    v(i) = static_cast<double>(12 - i);
  }
  addGaussian(v, 25, 2.0, 5.0);
  return v;
}

TEST(EstimateSigma, RejectsLopsidedPeaksAndStopsAfterEnoughRejections) {
  const Vector v = rejectedAndAcceptedPeak();
  EXPECT_EQ(peakFlanks(v, 2), (std::pair<std::uint32_t, std::uint32_t>(1, 10)));
  EXPECT_EQ(peakFlanks(v, 25), (std::pair<std::uint32_t, std::uint32_t>(13, 13)));
  EXPECT_EQ(estimateWithDefaults(v), 2.0);
  // One rejection is enough to stop when no width is required.
  EXPECT_EQ(estimateSigma(v, 5, 5.01, 0, 1), 0.0);
  EXPECT_EQ(estimateSigma(v, 5, 5.01, 1, 1), 2.0);
  // A looser symmetry accepts the lopsided peak as well; it is the higher one and comes first.
  Vector copy = v;
  EXPECT_EQ(estimateSigma(v, 1, 11, 0, 1), estimatePeakSigma(copy, 2, {1, 10}));
}

TEST(EstimateSigma, IsTheMedianOfTheAcceptedWidths) {
  // Separate Gaussians, highest first, 60 samples apart; heights decide the order of visits.
  const std::vector<double> widths{1.0, 1.25, 1.5, 2.0, 3.0};
  Vector five(330, 0.0);
  for (std::size_t p = 0; p < widths.size(); ++p) {
    addGaussian(five, 40.0 + 60.0 * static_cast<double>(p), widths[p], 10.0 - static_cast<double>(p));
  }
  EXPECT_EQ(estimateWithDefaults(five), 1.5);
  Vector four(270, 0.0);
  for (std::size_t p = 0; p < 4; ++p) {
    addGaussian(four, 40.0 + 60.0 * static_cast<double>(p), widths[p], 10.0 - static_cast<double>(p));
  }
  EXPECT_EQ(estimateWithDefaults(four), 1.375);
  // At most maxPeaks widths are collected: the two highest peaks give (1.0 + 1.25) / 2.
  EXPECT_EQ(estimateSigma(five, 2, 5.01, 2, 10), 1.125);
}

}  // namespace
}  // namespace tavri::ms::algorithms
