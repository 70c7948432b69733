/*
 * Checks two ways of splitting a spectrum into a baseline and a corrected signal: repeated
 * Gaussian smoothing clipped to the spectrum, and a top hat filter. Small spectra are compared
 * with values worked out by hand, a long noisy one with a plain reimplementation of the iteration.
 * Each remover keeps a baseline from its calls, so getBaseline has to be read after the
 * removeBaseline call it belongs to and before the next one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/algorithms/BaselineRemovalConvolution.h"
#include "tavri/ms/algorithms/BaselineRemovalTopHat.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::algorithms {
namespace {

using test::spectrum;
using test::toStd;
using Vector = boost::numeric::ublas::vector<double>;



TEST(BaselineRemovalConvolution, KernelIsAnOddGaussianSummingToOne) {
  // Default sigma 20: ceil(100) = 100 is even, so 101 weights centred on 50.
  const Vector wide = BaselineRemovalConvolution(20, 20).getKernel();
  ASSERT_EQ(wide.size(), 101U);
  EXPECT_EQ(std::max_element(wide.begin(), wide.end()) - wide.begin(), 50);
  EXPECT_NEAR(std::accumulate(wide.begin(), wide.end(), 0.0), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(wide(10), wide(90));

  const Vector narrow = BaselineRemovalConvolution(1, 1).getKernel();
  // Sigma 1 gives ceil(5) = 5 weights, which is already odd. At distance d from the centre the raw
  // weight is exp(-d² / 2), and the five add up to about 2.484, so the centre weight becomes about
  // 0.403.
  const double sum = 2 * std::exp(-2.0) + 2 * std::exp(-0.5) + 1;
  const std::vector<double> expected{std::exp(-2.0) / sum, std::exp(-0.5) / sum, 1 / sum, std::exp(-0.5) / sum,
                                     std::exp(-2.0) / sum};
  ASSERT_EQ(narrow.size(), 5U);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(narrow(i), expected[i], 1e-15);
  }
  // A sigma of zero or below is no error here: it gives a kernel without weights.
  EXPECT_TRUE(BaselineRemovalConvolution(0, 1).getKernel().empty());
  EXPECT_TRUE(BaselineRemovalConvolution(-2, 1).getKernel().empty());
}

TEST(BaselineRemovalConvolution, LeavesSpectraWithoutAnInnerPartUnchanged) {
  BaselineRemovalConvolution removal(1, 3);
  // Sets a baseline that the following calls must leave alone.
  removal.removeBaseline(spectrum({1, 2, 3, 4}));
  const std::vector<double> before = toStd(removal.getBaseline());
  // No non-zero value, a single one, and no values at all. The input comes back as it is, and the
  // baseline keeps the four values of the earlier call, so its length need not match the latest
  // input.
  for (const auto& input : std::vector<std::vector<double>>{{0, 0, 0}, {0, 7, 0, 0}, {}}) {
    EXPECT_EQ(toStd(removal.removeBaseline(spectrum(input))), input);
    EXPECT_EQ(toStd(removal.getBaseline()), before);
  }
  // Two adjacent non-zero values: unchanged, with a zero baseline.
  EXPECT_EQ(toStd(removal.removeBaseline(spectrum({0, 3, 4, 0}))), (std::vector<double>{0, 3, 4, 0}));
  // Here the first and last non-zero values differ, so a new baseline is stored although no bin
  // lies between them.
  EXPECT_EQ(toStd(removal.getBaseline()), (std::vector<double>{0, 0, 0, 0}));
}

TEST(BaselineRemovalConvolution, ZeroesTheBordersAndFlattensAConstant) {
  BaselineRemovalConvolution removal(2, 20);
  // The non-zero part runs from index 2 to 6. Its two end values only bound the part that gets a
  // baseline and are set to zero themselves, as is everything outside them.
  const Vector corrected = removal.removeBaseline(spectrum({0, 0, 5, 6, 9, 6, 5, 0}));
  EXPECT_EQ(corrected(0), 0.0);
  EXPECT_EQ(corrected(1), 0.0);
  EXPECT_EQ(corrected(2), 0.0) << "first non-zero value";
  EXPECT_EQ(corrected(6), 0.0) << "last non-zero value";
  EXPECT_EQ(corrected(7), 0.0);
  EXPECT_GT(corrected(4), 0.0);

  // Weights that sum to one and replicated borders smooth a constant 5 to 5 again, so the baseline
  // takes up the whole signal. The tolerance allows for rounding in the sum of the weights.
  for (double value : removal.removeBaseline(Vector(50, 5.0))) {
    EXPECT_NEAR(value, 0.0, 1e-12);
  }
}

// Textbook: smooth with replicated borders, clip to the spectrum, repeat.
std::vector<double> textbookConvolutionBaseline(const std::vector<double>& x, std::size_t first, std::size_t last,
                                                const Vector& kernel, int iterations) {
  // Only the bins strictly between first and last take part: with 20 and 379 these are the 358
  // values from x[21] to x[378].
  std::vector<double> w(x.begin() + first + 1, x.begin() + last);
  const auto half = static_cast<std::ptrdiff_t>(kernel.size() / 2);
  const auto m = static_cast<std::ptrdiff_t>(w.size());
  for (int iteration = 0; iteration < iterations; ++iteration) {
    // The smoothed values go to a separate vector, because writing into w would mix values of this
    // iteration into the sums still to come.
    std::vector<double> smoothed(w.size(), 0.0);
    for (std::ptrdiff_t i = 0; i < m; ++i) {
      for (std::ptrdiff_t j = -half; j <= half; ++j) {
        // An index beyond the inner part is clamped to its edge. With 31 weights half is 15, so at
        // i = 0 the sixteen offsets from -15 to 0 all read w[0].
        const std::ptrdiff_t k = std::clamp<std::ptrdiff_t>(i + j, 0, m - 1);
        smoothed[static_cast<std::size_t>(i)] += kernel(static_cast<std::size_t>(j + half)) * w[static_cast<std::size_t>(k)];
      }
    }
    for (std::size_t i = 0; i < w.size(); ++i) {
      // The clip uses the original spectrum, not the previous w. It keeps the baseline at or below
      // the signal, which is why the corrected values cannot turn negative.
      w[i] = std::min(smoothed[i], x[first + 1 + i]);
    }
  }
  std::vector<double> baseline(x.size(), 0.0);
  std::copy(w.begin(), w.end(), baseline.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  return baseline;
}

TEST(BaselineRemovalConvolution, MatchesTheTextbookIterationAndNeverGoesNegative) {
  std::mt19937 engine(3);
  std::uniform_real_distribution<double> noise(0.0, 10.0);
  std::vector<double> x(400, 0.0);
  // The signal is at least 30 in bins 20 to 379 and zero elsewhere, which fixes the first and last
  // non-zero positions handed to the textbook version below. Every 37th bin carries a narrow peak
  // of 200.
  for (std::size_t i = 20; i < 380; ++i) {
    x[i] = 50.0 + 20.0 * std::sin(static_cast<double>(i) / 40.0) + noise(engine) + (i % 37 == 0 ? 200.0 : 0.0);
  }
  // Sigma 6 gives 31 weights: the long-kernel path of the smoothing filter.
  BaselineRemovalConvolution removal(6, 5);
  const Vector corrected = removal.removeBaseline(spectrum(x));
  const std::vector<double> expected = textbookConvolutionBaseline(x, 20, 379, removal.getKernel(), 5);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(removal.getBaseline()(i), expected[i], 1e-9) << i;
    EXPECT_GE(corrected(i), 0.0) << i;
    // Baseline and corrected signal add up to the input only inside the two end bins: at 20 and
    // 379 the corrected value is zero as well as the baseline.
    if (i > 20 && i < 379) {
      EXPECT_NEAR(corrected(i) + removal.getBaseline()(i), x[i], 1e-9) << i;
    }
  }
}

TEST(BaselineRemovalConvolution, CloneCarriesSettingsAndLastResults) {
  BaselineRemovalConvolution removal(1, 2);
  removal.removeBaseline(spectrum({0, 4, 1, 2, 1, 4, 0}));
  const auto clone = removal.clone();
  // The stored baselines are compared first, since the next removeBaseline call replaces the one
  // in the original.
  EXPECT_EQ(toStd(clone->getBaseline()), toStd(removal.getBaseline()));
  const Vector input = spectrum({3, 1, 2, 8, 2, 1, 3});
  const std::vector<double> expected = toStd(removal.removeBaseline(input));
  EXPECT_EQ(toStd(clone->removeBaseline(input)), expected);
}

TEST(BaselineRemovalConvolution, TheCallingThreadAloneGivesTheSameBitsAndCloneKeepsTheChoice) {
  // 101 weights and more values than one parallel chunk: both threads get work.
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> noise(0.0, 5.0);
  std::vector<double> x(5000, 0.0);
  for (std::size_t i = 3; i + 3 < x.size(); ++i) {
    x[i] = 30.0 + 0.01 * static_cast<double>(i) + 40.0 * std::pow(std::sin(static_cast<double>(i) / 50.0), 4) +
           noise(engine);
  }
  const Vector input = spectrum(x);
  BaselineRemovalConvolution parallel(20, 20);
  const std::vector<double> expected = toStd(parallel.removeBaseline(input));
  BaselineRemovalConvolution serial(20, 20);
  serial.setParallel(false);
  // The comparison is exact, with no tolerance: sharing the work between threads must not change
  // the rounding of a single value.
  EXPECT_EQ(toStd(serial.removeBaseline(input)), expected);
  EXPECT_EQ(toStd(serial.getBaseline()), toStd(parallel.getBaseline()));
  EXPECT_EQ(toStd(serial.clone()->removeBaseline(input)), expected);
}

TEST(BaselineRemovalTopHat, RemovesWhatIsWiderThanTheElement) {
  BaselineRemovalTopHat removal(3);
  // Minima over three bins turn the lone 5 into 0, and the maxima that follow cannot bring it
  // back, so it stays in the corrected signal. The closing run of three 3s survives both steps and
  // becomes the baseline.
  EXPECT_EQ(toStd(removal.removeBaseline(spectrum({0, 5, 0, 0, 3, 3, 3}))),
            (std::vector<double>{0, 5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(toStd(removal.getBaseline()), (std::vector<double>{0, 0, 0, 0, 3, 3, 3}));
}

TEST(BaselineRemovalTopHat, AnEvenSizeIsAnElementOfThatManyBins) {
  // A plateau two bins wide survives an element of three bins but not one of two.
  const Vector plateau = spectrum({0, 4, 4, 0, 0});
  EXPECT_EQ(toStd(BaselineRemovalTopHat(3).removeBaseline(plateau)), (std::vector<double>{0, 4, 4, 0, 0}));
  BaselineRemovalTopHat two(2);
  // With two bins the plateau is as wide as the element, so it goes to the baseline and nothing is
  // left.
  EXPECT_EQ(toStd(two.removeBaseline(plateau)), (std::vector<double>{0, 0, 0, 0, 0}));
  EXPECT_EQ(toStd(two.clone()->removeBaseline(plateau)), (std::vector<double>{0, 0, 0, 0, 0}));
  EXPECT_THAT([] { BaselineRemovalTopHat(0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The top hat filter size needs to be at least 1.")));
}

}  // namespace
}  // namespace tavri::ms::algorithms
