/*
 * Checks three ways of moving a spectrum from its own mass axis onto a target axis, each reached
 * through the common Rebinning interface. Small hand-worked cases pin down the rule of each
 * algorithm, and random spectra cover totals and interpolation on longer axes. There are two
 * routes to a result: one call that takes the target axis and returns a vector, or prepareTarget
 * once and then a rebin into the caller's vector for each spectrum. The first route serves as the
 * reference for the second, and the two are compared bit by bit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/algorithms/InterpolatingRebinning.h"
#include "tavri/ms/algorithms/NearestRebinning.h"
#include "tavri/ms/algorithms/TicPreservingRebinning.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::algorithms {
namespace {

using test::randomAxis;
using test::randomIntensities;

constexpr float kRebinningNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRebinningInf = std::numeric_limits<float>::infinity();

enum class RebinningKind { Nearest, Interpolating, TicPreserving };

// TicPreserving leaves the switch by break and is built by the last return, so the function
// returns an object on every path although the switch has no default. A new kind needs its own
// case here, otherwise it silently becomes a TicPreservingRebinning.
std::unique_ptr<Rebinning> makeRebinning(RebinningKind kind) {
  switch (kind) {
    case RebinningKind::Nearest:
      return std::make_unique<NearestRebinning>();
    case RebinningKind::Interpolating:
      return std::make_unique<InterpolatingRebinning>();
    case RebinningKind::TicPreserving:
      break;
  }
  return std::make_unique<TicPreservingRebinning>();
}

// One spectrum, one target axis and the result wanted. intensities runs parallel to sourceAxis and
// expected to targetAxis. The name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct RebinningCase {
  const char* name;
  RebinningKind kind;
  std::vector<double> sourceAxis;
  std::vector<float> intensities;
  std::vector<double> targetAxis;
  std::vector<float> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name
// instead of dumping its bytes, so it has to stay in the namespace of RebinningCase.
void PrintTo(const RebinningCase& c, std::ostream* out) { *out << c.name; }

class RebinningCases : public testing::TestWithParam<RebinningCase> {};

TEST_P(RebinningCases, GiveTheHandDerivedSpectrum) {
  const auto& c = GetParam();
  const std::vector<float> out = makeRebinning(c.kind)->rebin(c.sourceAxis, c.intensities, c.targetAxis);
  // A fatal check, because the loop below indexes expected by the positions of out.
  ASSERT_EQ(out.size(), c.expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "target point " << i;
  }
}

// One prepared target serves every spectrum and gives the very same values, into a vector that
// held something else before.
TEST_P(RebinningCases, PreparedTargetGivesTheSameValuesToTheBit) {
  const auto& c = GetParam();
  const auto rebinning = makeRebinning(c.kind);
  const auto target = rebinning->prepareTarget(c.targetAxis);
  // The vector starts three elements too long and filled with 99, so rebin has to shrink it and
  // replace what it holds. In the second pass it holds the first result, and an implementation
  // that added without clearing would give doubled values.
  std::vector<float> out(c.targetAxis.size() + 3, 99.0F);
  for (int pass = 0; pass < 2; ++pass) {
    rebinning->rebin(c.sourceAxis, c.intensities, *target, out);
    const std::vector<float> expected = rebinning->rebin(c.sourceAxis, c.intensities, c.targetAxis);
    ASSERT_EQ(out.size(), expected.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different here, and a
    // NaN would match a NaN of the same bits.
    EXPECT_EQ(0, std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)));
  }
}

// The nearest rule treats the two ends differently. In nearestDropsPointsBelowTheAxis the point
// 9.6 is just 0.4 from 10 yet is dropped for lying below the first target, so the result is 3 and
// not 2 + 3, while points beyond the last target are added to it. In
// interpolatingNaNContributesNothing the target 3.5 lies between two usable points and gets (2 +
// 4) / 2 = 3.
INSTANTIATE_TEST_SUITE_P(
    Rebinning, RebinningCases,
    testing::Values(
        // 10.0 and 10.4 are nearest to 10, 10.6 and 11.0 to 11.
        RebinningCase{"nearestAddsToNearestPoint", RebinningKind::Nearest, {10.0, 10.4, 10.6, 11.0}, {1, 2, 3, 4},
                      {10, 11, 12}, {3, 7, 0}},
        RebinningCase{"nearestHalfWayGoesLower", RebinningKind::Nearest, {10.5}, {5}, {10, 11}, {5, 0}},
        // 11.4 is nearer to 11; 13 and 20 lie beyond the last point, which takes them.
        RebinningCase{"nearestLastPointTakesTheRest", RebinningKind::Nearest, {11.4, 13, 20}, {1, 2, 4},
                      {10, 11, 12}, {0, 1, 6}},
        RebinningCase{"nearestDropsPointsBelowTheAxis", RebinningKind::Nearest, {5, 9.6, 10.2}, {1, 2, 3}, {10, 11},
                      {3, 0}},
        RebinningCase{"nearestSkipsZeroNaNAndInfinity", RebinningKind::Nearest, {10, 10.1, 10.2, 10.3},
                      {kRebinningNaN, 0, kRebinningInf, 2}, {10, 11}, {2, 0}},
        RebinningCase{"interpolatingIdenticalAxes", RebinningKind::Interpolating, {1, 2, 4, 7}, {1, 5, 2, 8},
                      {1, 2, 4, 7}, {1, 5, 2, 8}},
        // At 15: (3 - 1) / 10 * 5 + 1.
        RebinningCase{"interpolatingOutsideStaysZero", RebinningKind::Interpolating, {10, 20}, {1, 3},
                      {5, 10, 15, 20, 25}, {0, 1, 2, 3, 0}},
        // Every interval next to the NaN is NaN and leaves its targets at 0 (3 lies in (2, 3]).
        RebinningCase{"interpolatingNaNContributesNothing", RebinningKind::Interpolating, {1, 2, 3, 4},
                      {2, kRebinningNaN, 2, 4}, {1.5, 2.5, 3, 3.5}, {0, 0, 0, 3}},
        RebinningCase{"ticIdenticalAxes", RebinningKind::TicPreserving, {1, 2, 4, 7}, {1, 2, 3, 4}, {1, 2, 4, 7},
                      {1, 2, 3, 4}},
        RebinningCase{"ticZeroAndNaNContributeNothing", RebinningKind::TicPreserving, {1, 2, 3}, {1, kRebinningNaN, 3},
                      {1, 2, 3}, {1, 0, 3}},
        // Source bins [9.5, 10.5], [10.5, 11.5], [11.5, 12.5]; target bins [10, 11], [11, 12]:
        // every overlap is half a source bin.
        RebinningCase{"ticSplitsStraddlingBins", RebinningKind::TicPreserving, {10, 11, 12}, {2, 4, 6}, {10.5, 11.5},
                      {1 + 2, 2 + 3}},
        RebinningCase{"ticSinglePointGoesToItsBin", RebinningKind::TicPreserving, {10.4}, {5}, {10, 11}, {5, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TicPreservingRebinning, KeepsIntensityInTheLowerHalfOfTheFirstTargetBin) {
  // Source points 9.2, 9.4, ..., 14.8 of intensity 1 (bins 9.1 to 14.9); target bins [9, 11],
  // [11, 13], [13, 15]. The source bins below the first target point 10 count too.
  std::vector<double> source;
  for (int i = 0; i < 29; ++i) {
    source.push_back(9.2 + 0.2 * i);
  }
  const std::vector<float> out =
      TicPreservingRebinning().rebin(source, std::vector<float>(source.size(), 1.0F), {10, 12, 14});
  // Each source bin is 0.2 wide, so a target bin gets its overlap divided by 0.2. The first is
  // covered from 9.1 to 11, which is 1.9 / 0.2 = 9.5, the middle one fully with 2 / 0.2 = 10, and
  // the last from 13 to 14.9 with 9.5 again. Together that is 29, the total put in.
  EXPECT_NEAR(out[0], 9.5, 1e-5);
  EXPECT_NEAR(out[1], 10.0, 1e-5);
  EXPECT_NEAR(out[2], 9.5, 1e-5);
}

// A spectrum on the target's own axis (a processed file whose spectra share their m/z values):
// each point's bin is the target bin, so every usable intensity stays at its point to the bit
// and a point without a bin of its own (the middle of three equal values, a descending
// stretch) keeps nothing.
TEST(TicPreservingRebinning, OnTheTargetsOwnAxisEveryUsableIntensityStaysToTheBit) {
  struct OwnAxisCase {
    std::vector<double> axis;
    std::vector<float> intensities;
    std::vector<float> expected;
  };
  // The first case keeps negative and subnormal values as they are. In the second, NaN, infinity
  // and -0 all come out as +0, and the byte comparison notices the sign. In the last, bin edges
  // lie midway between neighbours, so the point 2 would have a bin from 2.5 down to 1.25 and keeps
  // nothing, while 0.5 after it has the rising bin from 1.25 to 2.25 and keeps its 4.
  const std::vector<OwnAxisCase> cases = {
      {{1, 2, 4, 7, 8}, {1.5F, 0.0F, -2.0F, 1e-40F, 3e38F}, {1.5F, 0.0F, -2.0F, 1e-40F, 3e38F}},
      {{10, 10.5, 11, 11.5}, {kRebinningNaN, kRebinningInf, -0.0F, 7.0F}, {0.0F, 0.0F, 0.0F, 7.0F}},
      {{1, 2, 2, 2, 3}, {1, 2, 3, 4, 5}, {1, 2, 0, 4, 5}},
      {{1, 3, 2, 0.5, 4}, {1, 2, 3, 4, 5}, {1, 2, 0, 4, 5}},
  };
  const TicPreservingRebinning tic;
  for (const auto& c : cases) {
    const auto target = tic.prepareTarget(c.axis);
    std::vector<float> out;
    tic.rebin(c.axis, c.intensities, *target, out);
    ASSERT_EQ(out.size(), c.expected.size());
    EXPECT_EQ(0, std::memcmp(out.data(), c.expected.data(), out.size() * sizeof(float))) << testing::PrintToString(out);
    // One value off by the least step takes the general walk: the same spectrum but for it.
    std::vector<double> shifted = c.axis;
    // nextafter gives the next larger double, the smallest change that makes the two axes differ.
    // The last bin moves with it, which is why the comparison below leaves out the last value.
    shifted.back() = std::nextafter(shifted.back(), 1e9);
    tic.rebin(shifted, c.intensities, *target, out);
    EXPECT_EQ(0, std::memcmp(out.data(), c.expected.data(), (out.size() - 1) * sizeof(float)))
        << testing::PrintToString(out);
  }
  // A long spectrum against the walk: -0 in place of the axis's 0 gives the very same bins.
  std::vector<double> axis = randomAxis(3, 100.0, 1001, 0.05, 0.5);
  axis.front() = 0.0;
  std::vector<float> intensities = randomIntensities(4, axis.size(), -10.0F, 1000.0F);
  const std::vector<float> specials = {kRebinningNaN, kRebinningInf, -kRebinningInf, 0.0F, -0.0F, 1e-40F, 3e38F, -5.0F};
  // The special values land at indices 3, 20, 37 and so on up to 122, so they have ordinary
  // neighbours on both sides. The spectrum must hold at least 123 points.
  for (std::size_t i = 0; i < specials.size(); ++i) intensities[17 * i + 3] = specials[i];
  std::vector<double> walked = axis;
  // -0.0 == 0.0 holds although the bits differ. The comparison below is worth something only while
  // the two axes take different paths; a check for equal axes that used == would send both calls
  // down the same one.
  walked.front() = -0.0;
  const auto target = tic.prepareTarget(axis);
  std::vector<float> own;
  std::vector<float> walk;
  tic.rebin(axis, intensities, *target, own);
  tic.rebin(walked, intensities, *target, walk);
  ASSERT_EQ(own.size(), walk.size());
  EXPECT_EQ(0, std::memcmp(own.data(), walk.data(), own.size() * sizeof(float)));
}

TEST(TicPreservingRebinning, KeepsTheTotalOnACoarserAxisThatCoversTheSource) {
  const std::vector<double> source = randomAxis(11, 500.0, 1000, 0.05, 0.15);
  const std::vector<float> intensities = randomIntensities(12, source.size(), 0.0F, 1000.0F);
  std::vector<double> target;
  for (int i = 0; i < 100; ++i) {
    target.push_back(490.0 + 1.3 * i);
  }
  // Guards the premise of the test: the last target point, 490 + 1.3 * 99 = 618.7, must lie beyond
  // the random source. Otherwise intensity could fall outside the target and the totals would
  // differ for a valid reason.
  ASSERT_GT(target.back(), source.back() + 1.0);
  const std::vector<float> out = TicPreservingRebinning().rebin(source, intensities, target);
  // The start value 0.0 makes accumulate add in double. With 0 or 0.0F the sum itself would lose
  // digits and blur the 1e-5 tolerance.
  const double in = std::accumulate(intensities.begin(), intensities.end(), 0.0);
  const double total = std::accumulate(out.begin(), out.end(), 0.0);
  EXPECT_NEAR(total / in, 1.0, 1e-5);
}

TEST(InterpolatingRebinning, EqualsLinearInterpolationInsideTheSourceRange) {
  const std::vector<double> source = randomAxis(5, 100.0, 200, 0.1, 2.0);
  const std::vector<float> intensities = randomIntensities(6, source.size(), 1.0F, 100.0F);
  std::vector<double> target;
  for (double mz = 90.0; mz < source.back() + 10.0; mz += 0.37) {
    target.push_back(mz);
  }
  const std::vector<float> out = InterpolatingRebinning().rebin(source, intensities, target);
  for (std::size_t q = 0; q < target.size(); ++q) {
    const double mz = target[q];
    double expected = 0.0;
    // A plain scan for the interval that holds mz, independent of how the algorithm finds it. A
    // target exactly on a source point matches the earlier interval first with t = 1, which gives
    // the same intensity as t = 0 in the next one. Targets outside the source match none and keep
    // the expected 0.
    for (std::size_t j = 0; j + 1 < source.size(); ++j) {
      if (source[j] <= mz && mz <= source[j + 1]) {
        const double t = (mz - source[j]) / (source[j + 1] - source[j]);
        expected = (1.0 - t) * intensities[j] + t * intensities[j + 1];
        break;
      }
    }
    // The tolerance is relative for values above 1 and absolute below, so the zeros outside the
    // range do not ask for exact equality.
    EXPECT_NEAR(out[q], expected, 1e-4 * std::max(1.0, expected)) << "at m/z " << mz;
  }
}

TEST(Rebinning, RefusesMismatchedLengthsAndTooShortTargets) {
  for (const RebinningKind kind : {RebinningKind::Nearest, RebinningKind::Interpolating, RebinningKind::TicPreserving}) {
    EXPECT_THAT([&] { makeRebinning(kind)->rebin({1, 2, 3}, {1, 2}, {1, 2}); },
                testing::ThrowsMessage<InvalidParameterException>(
                    testing::StrEq("Cannot rebin 2 intensities over a mass axis of 3 values.")));
    // An empty spectrum is valid input for all three kinds and gives one zero per target point.
    EXPECT_EQ(makeRebinning(kind)->rebin({}, {}, {1, 2}), std::vector<float>(2, 0.0F));
  }
  EXPECT_THAT([] { TicPreservingRebinning().rebin({1, 2}, {1, 2}, {1.5}); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(
                  "TIC preserving rebinning needs a target mass axis of at least two points.")));
  // A prepared target refuses the same, when a spectrum is rebinned onto it.
  const std::vector<double> shortAxis{1.5};
  const TicPreservingRebinning tic;
  // Preparing a target of one point succeeds; the refusal comes with the first rebin onto it.
  const auto target = tic.prepareTarget(shortAxis);
  std::vector<float> out;
  // Both the lengths and the target are wrong here, and the message about the lengths wins, so
  // that check has to come before the one for the target.
  EXPECT_THAT([&] { tic.rebin({1, 2, 3}, {1, 2}, *target, out); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Cannot rebin 2 intensities over a mass axis of 3 values.")));
  EXPECT_THAT([&] { tic.rebin({1, 2}, {1, 2}, *target, out); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(
                  "TIC preserving rebinning needs a target mass axis of at least two points.")));
}

TEST(Rebinning, PreparedTargetsOfRandomSpectraGiveTheSameValuesToTheBit) {
  const std::vector<double> target = randomAxis(7, 100.0, 3000, 0.1, 0.5);
  for (const RebinningKind kind : {RebinningKind::Nearest, RebinningKind::Interpolating, RebinningKind::TicPreserving}) {
    const auto rebinning = makeRebinning(kind);
    const auto prepared = rebinning->prepareTarget(target);
    std::vector<float> out;
    for (unsigned seed = 1; seed <= 20; ++seed) {
      // The seed changes the other arguments too, from 91 and 600 up to 110 and 2500, and one
      // output vector serves all twenty spectra. Values left over from an earlier spectrum would
      // show as a difference.
      const std::vector<double> source = randomAxis(seed, 90.0 + seed, 500 + 100 * seed, 0.05, 2.0);
      const std::vector<float> intensities = randomIntensities(seed, source.size(), 0.0F, 1000.0F);
      rebinning->rebin(source, intensities, *prepared, out);
      const std::vector<float> expected = rebinning->rebin(source, intensities, target);
      ASSERT_EQ(out.size(), expected.size());
      EXPECT_EQ(0, std::memcmp(out.data(), expected.data(), out.size() * sizeof(float))) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace tavri::ms::algorithms
