/*
 * Checks three ways of picking peak bins from a spectrum: a matching pursuit with a Gaussian
 * kernel, a signal-to-noise test over two windows, and a plain local maximum search. Each returns
 * the chosen bin indices as a set, so the tests see them in ascending order and not in the order
 * of discovery. The callback passed to selectPeaks can cancel a run and is told when it finishes.
 * Cancelled runs return the peaks found so far, but the pursuit still reports the finish while the
 * local maximum search does not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/algorithms/PeakSelectionLocMax.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/algorithms/PeakSelectionSNR.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::algorithms {
namespace {

using test::spectrum;
using tavri::test::RecordingCallback;
using Peaks = std::set<std::uint64_t>;


TEST(PeakSelectionOMP, KernelIsAGaussianOfUnitContinuousNorm) {
  const auto narrow = PeakSelectionOMP(10, 1).getKernel();
  ASSERT_EQ(narrow.size(), 5U);
  // The integral of the squared Gaussian is sigma * sqrt(pi), so the centre weight for sigma 1 is
  // 1 / pi^0.25. The tolerance of 1e-15 also pins the eight decimals of pi: with more digits the
  // value would move by about 2e-10.
  EXPECT_NEAR(narrow(2), 1 / std::pow(3.14159265, 0.25), 1e-15);
  EXPECT_NEAR(narrow(2), 0.7511, 1e-4);
  EXPECT_NEAR(narrow(0), std::exp(-2.0) / std::pow(3.14159265, 0.25), 1e-15);
  // A sigma of 0 is accepted here and leaves the kernel empty; setSigma then rebuilds it.
  PeakSelectionOMP selection(10, 0);
  EXPECT_TRUE(selection.getKernel().empty());
  // ceil(10) = 10 is even.
  selection.setSigma(2);
  EXPECT_EQ(selection.getKernel().size(), 11U);
  EXPECT_EQ(selection.getSigma(), 2.0);
}

// Two Gaussians of the selection's own shape at 30 and 70.
boost::numeric::ublas::vector<double> twoPeaks(const PeakSelectionOMP& selection) {
  boost::numeric::ublas::vector<double> signal(100, 0.0);
  const auto& kernel = selection.getKernel();
  const std::size_t half = kernel.size() / 2;
  for (std::size_t j = 0; j < kernel.size(); ++j) {
    // For sigma 2 the kernel has 11 weights and half is 5, so the two copies fill bins 25 to 35
    // and 65 to 75 without touching. The index is unsigned, so half must not exceed 30.
    signal(30 - half + j) += 3.0 * kernel(j);
    signal(70 - half + j) += 2.0 * kernel(j);
  }
  return signal;
}

TEST(PeakSelectionOMP, FindsThePeaksAndHidesThePursuitsTexts) {
  PeakSelectionOMP selection(5, 2);
  RecordingCallback callback;
  EXPECT_EQ(selection.selectPeaks(twoPeaks(selection), callback), (Peaks{30, 70}));
  EXPECT_TRUE(callback.statuses_.empty());
  EXPECT_TRUE(callback.progress_.empty());
  // The caller's callback gets no status and no progress from the pursuit, just a single finish.
  EXPECT_EQ(callback.finished_, 1);
}

TEST(PeakSelectionOMP, ACancelledRunGivesThePeaksChosenSoFar) {
  PeakSelectionOMP selection(5, 2);
  // The pursuit asks once before it starts and once after every peak.
  RecordingCallback afterFirst([](int query) { return query >= 1; });
  // Query 0 lets the pursuit start and query 1 stops it after one peak. That peak is the one at
  // 30, because its height of 3 beats the 2 at 70.
  EXPECT_EQ(selection.selectPeaks(twoPeaks(selection), afterFirst), (Peaks{30}));
  EXPECT_EQ(afterFirst.finished_, 1);
  RecordingCallback atOnce([](int) { return true; });
  EXPECT_EQ(selection.selectPeaks(twoPeaks(selection), atOnce), Peaks{});
  EXPECT_EQ(atOnce.finished_, 1);
}

TEST(PeakSelectionOMP, RefusesToRunWithoutAWidth) {
  PeakSelectionOMP selection(5, 0);
  NoCallback callback;
  // Since a width of 0 can be constructed, the refusal comes when the selection is run.
  EXPECT_THAT([&] { selection.selectPeaks(spectrum({0, 1, 0}), callback); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The peak width sigma needs to be greater than 0.")));
}

struct SnrArgumentsCase {
  const char* name;
  double snr;
  std::uint64_t window1;
  std::uint64_t window2;
  double threshold;
  // The text that follows the file name in the message. It begins with the source line of the
  // check, so moving the checks in PeakSelectionSNR.cpp means changing these cases too.
  std::string expected;
};

void PrintTo(const SnrArgumentsCase& c, std::ostream* out) { *out << c.name; }

class PeakSelectionSNRArguments : public testing::TestWithParam<SnrArgumentsCase> {};

TEST_P(PeakSelectionSNRArguments, FailTheFirstCheckInOrder) {
  const auto& c = GetParam();
  EXPECT_THAT([&] { PeakSelectionSNR(c.snr, c.window1, c.window2, c.threshold); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StartsWith("tavri/ms/algorithms/PeakSelectionSNR.cpp:" + c.expected + "-- Tavri lib backtrace:")));
}

// The first case breaks all four checks and must report window 1. The others break one check each,
// so together they fix the order window 1, window 2, threshold, snr.
INSTANTIATE_TEST_SUITE_P(
    PeakSelection, PeakSelectionSNRArguments,
    testing::Values(SnrArgumentsCase{"allWrong", -1, 0, 0, 2, "18: Window 1 size needs to be at least 1. (window1width >= 1)"},
                    SnrArgumentsCase{"window2", 1, 1, 0, 0.5, "19: Window 2 size needs to be at least 1. (window2Width >= 1)"},
                    SnrArgumentsCase{"threshold", 1, 1, 1, 1.5,
                                     "20: Threshold needs to be between 0 and 1 (threshold >= 0 && threshold <= 1)"},
                    SnrArgumentsCase{"snr", 0, 1, 1, 0.5, "21: Signal-to-noise needs to be greater than 0. (snr > 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeakSelectionSNR, RefusesWindowsLongerThanTheSpectrum) {
  NoCallback callback;
  // Whether a window fits depends on the spectrum, so the constructor accepts a width of 5 and
  // selectPeaks refuses it for three values.
  EXPECT_THAT([&] { PeakSelectionSNR(1, 5, 1, 0.5).selectPeaks(spectrum({1, 2, 3}), callback); },
              testing::ThrowsMessage<std::runtime_error>(testing::StartsWith(
                  "tavri/ms/algorithms/PeakSelectionSNR.cpp:29: Window 1 too small for given intensities. "
                  "(window1Width_ <= intens.size())")));
  EXPECT_THAT([&] { PeakSelectionSNR(1, 1, 5, 0.5).selectPeaks(spectrum({1, 2, 3}), callback); },
              testing::ThrowsMessage<std::runtime_error>(testing::StartsWith(
                  "tavri/ms/algorithms/PeakSelectionSNR.cpp:30: Window 2 too small for given intensities. "
                  "(window2Width_ <= intens.size())")));
}

struct SnrSelectionCase {
  const char* name;
  double snr;
  double threshold;
  Peaks expected;
};

void PrintTo(const SnrSelectionCase& c, std::ostream* out) { *out << c.name; }

class PeakSelectionSNRSelection : public testing::TestWithParam<SnrSelectionCase> {};

// Windows 3 and 5 over (0, 2, 0, 2, 0, 9, 0, 2, 0, 2, 0). At 5: mean 3, median 2, MAD 2 (the
// deviations 0, 2, 7, 2, 0 from the median 2), so a peak while 3 - 2 > 2 snr. At 1 and 9: the
// window maximum 2, mean 2/3, median 0 and MAD 0, so a peak for any snr. At 3 and 7 the mean
// 2/3 lies below the median 2; the zeros are not their window's maximum.
TEST_P(PeakSelectionSNRSelection, KeepsWindowMaximaAboveQuantileAndNoise) {
  const auto& c = GetParam();
  NoCallback callback;
  // The window of 3 supplies the maximum and the mean, the window of 5 the median and the MAD.
  EXPECT_EQ(PeakSelectionSNR(c.snr, 3, 5, c.threshold)
                .selectPeaks(spectrum({0, 2, 0, 2, 0, 9, 0, 2, 0, 2, 0}), callback),
            c.expected);
}

// At bin 5 the excess of the mean over the median is 1. It beats 2 * 0.4 = 0.8 but not 2 * 0.6 =
// 1.2, so the higher snr drops the tallest peak and keeps bins 1 and 9, where the noise is 0.
INSTANTIATE_TEST_SUITE_P(PeakSelection, PeakSelectionSNRSelection,
                         testing::Values(SnrSelectionCase{"lowSnr", 0.4, 0, {1, 5, 9}},
                                         SnrSelectionCase{"highSnr", 0.6, 0, {1, 9}},
                                         // the quantile at 1 is the maximum 9, above every mean
                                         SnrSelectionCase{"quantileAtMaximum", 0.4, 1, {}},
                                         // rank ceil(11 * 0.5 - 1) = 5 of the sorted values is 0;
                                         // rank 6 (threshold 0.6) is 2, above the means 2/3
                                         SnrSelectionCase{"quantileZero", 0.4, 0.5, {1, 5, 9}},
                                         SnrSelectionCase{"quantileTwo", 0.4, 0.6, {5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeakSelectionLocMax, TakesTheFirstMaximumOfEachWindow) {
  RecordingCallback callback;
  // Bins 1 to 4 have a full window. Bin 1 is the first maximum of (1, 3, 3); bin 2 ties with bin
  // 1, which comes earlier, and loses; bin 3 is below both neighbours; bin 4 wins in (2, 5, 4).
  EXPECT_EQ(PeakSelectionLocMax(3).selectPeaks(spectrum({1, 3, 3, 2, 5, 4}), callback), (Peaks{1, 4}));
  EXPECT_EQ(callback.finished_, 1);
  // Each bin's window holds only itself.
  EXPECT_EQ(PeakSelectionLocMax(1).selectPeaks(spectrum({1, 3, 3}), callback), (Peaks{0, 1, 2}));
}

TEST(PeakSelectionLocMax, ExaminesNothingWhenTheWindowDoesNotFit) {
  RecordingCallback callback;
  // The 9 in the middle would be a clear maximum, but no bin has enough room around it for this
  // window.
  EXPECT_EQ(PeakSelectionLocMax(6).selectPeaks(spectrum({1, 2, 3, 9, 2, 1}), callback), Peaks{});
  EXPECT_EQ(callback.finished_, 1);
  // Cancellation is asked about after a bin has been examined, so without such a bin there is no
  // question, though the finish is still reported.
  EXPECT_EQ(callback.questions_, 0);
  EXPECT_THAT([] { PeakSelectionLocMax(0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The local maximum window needs to be at least 1 wide.")));
}

TEST(PeakSelectionLocMax, StopsWhenCancelledWithoutFinishing) {
  // Asked after bin 1, the first one examined.
  RecordingCallback callback([](int) { return true; });
  // Bin 1 is examined and kept before the first question, so it survives the cancellation while
  // bin 4 is never reached.
  EXPECT_EQ(PeakSelectionLocMax(3).selectPeaks(spectrum({1, 3, 3, 2, 5, 4}), callback), (Peaks{1}));
  EXPECT_EQ(callback.finished_, 0);
}

}  // namespace
}  // namespace tavri::ms::algorithms
