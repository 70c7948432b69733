/*
 * Checks the moving median absolute deviation filter against short hand-made signals and a direct
 * computation with full sorts. For each position the reference takes the median of one window,
 * then the median of the distances to it in a second window. The two windows treat positions
 * outside the signal differently, and for even widths they are shifted by one entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tavri/math/filtering/MadFilter.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeVector;
using test::toStd;

TEST(MadFilter, ConstantSignalAndIsolatedSpikeGiveZeros) {
  auto constant = makeVector({4.0, 4.0, 4.0, 4.0});
  MadFilter(3).apply(constant);
  EXPECT_EQ(toStd(constant), (std::vector<double>{0, 0, 0, 0}));

  // Each window holds at most one large deviation.
  auto spike = makeVector({0.0, 0.0, 10.0, 0.0, 0.0});
  MadFilter(3).apply(spike);
  EXPECT_EQ(toStd(spike), (std::vector<double>{0, 0, 0, 0, 0}));
}

TEST(MadFilter, AgreesWithATextbookMovingMad) {
  for (const std::size_t window : {0U, 1U, 2U, 3U, 6U, 9U, 50U}) {
    const auto input = test::randomVector(40, 100 + static_cast<std::uint32_t>(window));
    auto signal = input;
    MadFilter(window).apply(signal);
    const auto n = static_cast<std::ptrdiff_t>(input.size());
    // The width is held between 2 and the signal length of 40, so windows 0 and 1 act as 2, and 50
    // acts as 40.
    const auto w = static_cast<std::ptrdiff_t>(std::max<std::size_t>(std::min<std::size_t>(window, 40), 2));
    // Median window [i - w/2, i + w/2 - 1] for even w; deviation window [i - w/2 + 1, i + w/2].
    const std::ptrdiff_t medianFirst = -(w / 2);
    // For w = 6 the median covers i - 3 to i + 2 and the deviations i - 2 to i + 3.
    const std::ptrdiff_t deviationFirst = w % 2 == 1 ? -(w / 2) : -(w / 2) + 1;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      std::vector<double> medianWindow;
      for (std::ptrdiff_t k = i + medianFirst; k < i + medianFirst + w; ++k) {
        // Beyond the ends the edge value is repeated.
        medianWindow.push_back(input(std::clamp<std::ptrdiff_t>(k, 0, n - 1)));
      }
      const double centre = test::sortedMedian(medianWindow);
      std::vector<double> deviations;
      for (std::ptrdiff_t k = i + deviationFirst; k < i + deviationFirst + w; ++k) {
        // Beyond the ends the deviation counts as 0, and all inner ones use the centre of position
        // i.
        deviations.push_back(k >= 0 && k < n ? std::abs(input(k) - centre) : 0.0);
      }
      EXPECT_EQ(signal(i), test::sortedMedian(deviations)) << "window " << window << " at " << i;
    }
  }
}

TEST(MadFilter, EmptyAndSingleEntrySignals) {
  boost::numeric::ublas::vector<double> empty;
  MadFilter(5).apply(empty);
  EXPECT_TRUE(empty.empty());
  // w becomes 2: the deviations |7 - 7| and a 0 from outside.
  auto single = makeVector({7.0});
  MadFilter(5).apply(single);
  EXPECT_EQ(toStd(single), (std::vector<double>{0}));
}

}  // namespace
}  // namespace tavri::math::filtering
