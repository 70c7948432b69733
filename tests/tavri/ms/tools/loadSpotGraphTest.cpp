/*
 * Checks how spots are cut into blocks for reading and how loadSpotGraph turns a spot list and m/z
 * intervals into values, positions and neighbours. The LoadSpotGraph fixture writes a small
 * project to a temporary file, keeps its storage and spectra group, and passes calls on through
 * load, so a test has to build before it loads. A recording callback exposes steps, progress,
 * errors and the finish signal, which tell complete, stopped and failed loads apart. Expected
 * values are worked out in the tests from the spectra that went in. The parameterized suites at
 * the end repeat the load with several thread counts, stops and missing factors.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/SpotBlock.h"
#include "tavri/ms/tools/loadSpotGraph.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/tools/ToolsTestProject.h"

namespace tavri::ms::tools {
namespace {

using pipeline::IntervalProcessingMode;
using pipeline::SmoothingStrength;
using tavri::test::RecordingCallback;
using Interval = MzRange::Interval;

// An expected block reads as position in the list, first spot, number of spots: {3, 9, 1} is the
// single spot 9 at list position 3.
struct SpotBlockCase {
  const char* name;
  std::vector<std::uint64_t> spots;
  std::vector<SpotBlock> expected;
};

class SpotBlocks : public testing::TestWithParam<SpotBlockCase> {};

// A block ends where the next spot is not the previous one plus 1, and also before each list
// position that is a multiple of 16.
TEST_P(SpotBlocks, FollowRunsOfConsecutiveSpotsAndListPositionsOfSixteen) {
  EXPECT_EQ(findSpotBlocks(SpotList(GetParam().spots), 16), GetParam().expected);
}

std::vector<std::uint64_t> spotRange(std::uint64_t first, std::uint64_t count) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t k = 0; k < count; ++k) out.push_back(first + k);
  return out;
}

// In the first case 3, 4, 5 form one run and 9 starts another. The empty list has to give no block
// at all, not one of length 0.
INSTANTIATE_TEST_SUITE_P(
    Tools, SpotBlocks,
    testing::Values(SpotBlockCase{"gap", {3, 4, 5, 9}, {{0, 3, 3}, {3, 9, 1}}},
                    // Spots 10 .. 29 sit at positions 0 .. 19: the run is cut before position 16.
                    SpotBlockCase{"crossesPositionSixteen", spotRange(10, 20), {{0, 10, 16}, {16, 26, 4}}},
                    // A gap moves the cut: positions 1 .. 15 are spots 20 .. 34, position 16 is 35.
                    SpotBlockCase{"cutByPositionNotSpot", [] {
                                    // The list becomes 0, 20, 21 … 36, 18 entries. Spot 0 fills
                                    // position 0 alone, which leaves 15 places before the cut and
                                    // spots 35 and 36 for the last block.
                                    auto spots = spotRange(20, 17);
                                    spots.insert(spots.begin(), 0);
                                    return spots;
                                  }(),
                                  {{0, 0, 1}, {1, 20, 15}, {16, 35, 2}}},
                    SpotBlockCase{"empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Spectra over m/z 100 .. 104 on a raster three spots wide; spot 1 holds (2, -5, 3) in its first bins.
const std::vector<std::vector<float>> kLoaderSpectra{
    {1, 2, 3, 4, 5}, {2, -5, 3, 0, 8}, {0, 10, 20, 30, 40}, {4, 4, 4, 4, 4}, {9, 8, 7, 6, 5}, {1, 1, 1, 1, 100}};

// Holds the project of one test. group_ comes from storage_, so the two are replaced together in
// build.
class LoadSpotGraph : public testing::Test {
protected:
  // Each build in a test writes the same load.tvl, so tests that build a second time release
  // storage_ first. The project is taken by value, which leaves the caller's copy available for
  // working out expectations.
  std::shared_ptr<IStorage> build(test::GridProject project) {
    storage_ = project.build(dir_.file("load.tvl"));
    group_ = storage_->getSpectraGroups();
    return storage_;
  }
  std::shared_ptr<IStorage> buildDefault() {
    test::GridProject project;
    project.axis = {100, 101, 102, 103, 104};
    project.spectra = kLoaderSpectra;
    project.width = 3;
    return build(project);
  }

  // Reads through the group of the latest build; without a normalisation argument the intensities
  // are used as stored.
  math::filtering::SpotGraph load(const SpotList& spots, const MzRange::Range& intervals, IntervalProcessingMode mode,
                                  SmoothingStrength strength, RecordingCallback& callback,
                                  std::shared_ptr<Normalization> normalization = nullptr) {
    return loadSpotGraph(group_, normalization, spots, intervals, mode, strength, callback);
  }

  ::tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> group_;
};

// Covers the reduction without smoothing: the value of largest magnitude keeps its sign, an
// interval between two bins counts as 0 rather than as an error, and the spot's factor divides the
// result.
TEST_F(LoadSpotGraph, ReducesNormalisesAndPlacesEverySpotWithoutSmoothing) {
  buildDefault();
  // Spot 1's factor is 2, every other 1.
  const auto normalization = storage_->addNormalization(ObjectName("Halves"), {1, 2, 1, 1, 1, 1}, 1.0);
  // Bins 0 .. 2, a gap between 103 and 104, bin 4.
  const MzRange::Range intervals{Interval(100, 102), Interval(103.2, 103.8), Interval(104, 104)};
  RecordingCallback callback;
  const auto maximum = load({1, 4}, intervals, IntervalProcessingMode::MAXIMUM, SmoothingStrength::NONE, callback,
                            normalization);
  // Eight steps are announced even though loading ends after the second when nothing is smoothed.
  EXPECT_EQ(callback.steps_, (std::vector<std::string>{"0/8 Collecting information", "1/8 Loading spectra"}));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(callback.errors_.empty());
  ASSERT_EQ(maximum.values.size(), 2U);
  // Spot 1: -5 of (2, -5, 3), halved; the gap gives 0; 8 halved. Spot 4: 9, 0, 5.
  EXPECT_THAT(maximum.values[0], testing::ElementsAre(-2.5, 0.0, 4.0));
  EXPECT_THAT(maximum.values[1], testing::ElementsAre(9.0, 0.0, 5.0));
  // Results follow the list, not the spot number: entry 1 is spot 4, in column 1 and row 1 of the
  // raster three spots wide.
  EXPECT_EQ(maximum.positions[1], (std::array<double, 3>{50, 50, 0}));
  // Without smoothing the neighbour lists still exist, one per spot, but stay empty.
  ASSERT_EQ(maximum.neighbours.size(), 2U);
  EXPECT_TRUE(maximum.neighbours[0].empty() && maximum.neighbours[1].empty());

  RecordingCallback meanCallback;
  const auto mean = load({1}, intervals, IntervalProcessingMode::MEAN, SmoothingStrength::NONE, meanCallback,
                         normalization);
  // The mean keeps signs as well: (2 - 5 + 3) / 3 = 0, then 0 for the gap and 8 / 2 = 4.
  EXPECT_THAT(mean.values[0], testing::ElementsAre(0.0, 0.0, 4.0));
}

struct LoaderErrorCase {
  const char* name;
  MzRange::Range intervals;
  const char* error;
};

class LoadSpotGraphErrors : public LoadSpotGraph, public testing::WithParamInterface<LoaderErrorCase> {};

// Unusable intervals are reported through the callback, not thrown. The graph keeps one entry per
// requested spot, each without values, and the finish signal stays out.
TEST_P(LoadSpotGraphErrors, ReportTheErrorAndLeaveEmptyEntries) {
  buildDefault();
  RecordingCallback callback;
  const auto graph = load({0, 1, 2}, GetParam().intervals, IntervalProcessingMode::MEAN, SmoothingStrength::STRONG,
                          callback);
  EXPECT_EQ(callback.errors_, std::vector<std::string>{GetParam().error});
  EXPECT_EQ(callback.finished_, 0);
  ASSERT_EQ(graph.values.size(), 3U);
  for (const auto& values : graph.values) EXPECT_EQ(values.size(), 0U);
}

// The axis covers 100 to 104. Intervals that all miss it are treated like an empty list, while a
// single miss beside a hit has its own message.
INSTANTIATE_TEST_SUITE_P(
    Tools, LoadSpotGraphErrors,
    testing::Values(LoaderErrorCase{"noIntervals", {}, "Empty MzRange"},
                    LoaderErrorCase{"allOutside", {Interval(10, 20), Interval(200, 300)}, "Empty MzRange"},
                    LoaderErrorCase{"oneOutside", {Interval(100, 101), Interval(200, 300)},
                                    "No data for some of the intervals"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadSpotGraph, ProjectWithoutRegistrationGivesAnErrorAndAnEmptyGraph) {
  buildDefault();
  storage_->removeObject(*storage_->getRegistration());
  // Makes sure the removal took effect; otherwise the load below would succeed for a reason
  // unrelated to the test.
  ASSERT_EQ(storage_->getRegistration(), nullptr);
  RecordingCallback callback;
  const auto graph = load({0, 1}, {Interval(100, 101)}, IntervalProcessingMode::MEAN, SmoothingStrength::NONE, callback);
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"The project has no registration"});
  // Unlike the interval errors, which leave one empty entry per spot, this one leaves the graph
  // without entries.
  EXPECT_TRUE(graph.values.empty());
  EXPECT_TRUE(graph.positions.empty());
  EXPECT_TRUE(graph.neighbours.empty());
}

// Nothing to load counts as success: the load finishes without an error although strong smoothing
// was requested for zero spots.
TEST_F(LoadSpotGraph, EmptySpotListGivesAnEmptyGraphWhateverTheStrength) {
  buildDefault();
  RecordingCallback callback;
  const auto graph = load({}, {Interval(100, 101)}, IntervalProcessingMode::MEAN, SmoothingStrength::STRONG, callback);
  EXPECT_TRUE(graph.values.empty());
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(callback.errors_.empty());
}

TEST_F(LoadSpotGraph, StopsWhenProgressAsksToWithoutFinishing) {
  buildDefault();
  // Answers yes to the first query alone, so any further progress report would show that the stop
  // was ignored.
  RecordingCallback callback([](int query) { return query == 0; });
  const auto graph = load({0, 1, 2, 3}, {Interval(100, 101)}, IntervalProcessingMode::MEAN, SmoothingStrength::NONE,
                          callback);
  EXPECT_EQ(callback.progress_.size(), 1u);
  EXPECT_EQ(callback.finished_, 0);
  // The spot whose progress report brings the stop is still loaded; the ones after it keep empty
  // entries.
  EXPECT_EQ(graph.values[0].size(), 1U);
  EXPECT_EQ(graph.values[1].size(), 0U);
}

// A 7 × 7 raster whose intensities grow along x; spot 24 is the centre.
test::GridProject loaderRaster() {
  // The first channel is 10 times the column, 0 to 60. The second is k % 5, which does not line up
  // with the rows of seven and so jumps between neighbouring spots.
  test::GridProject project;
  project.axis = {100, 101};
  project.width = 7;
  for (std::uint64_t k = 0; k < 49; ++k) {
    project.spectra.push_back({static_cast<float>(k % 7 * 10), static_cast<float>(k % 5)});
  }
  return project;
}

SpotList allSpots(std::uint64_t count) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < count; ++k) spots.push_back(k);
  return SpotList(spots);
}

TEST_F(LoadSpotGraph, SpectraReadTogetherReduceAsEachAlone) {
  // 40 spots (three blocks) over 7 bins with ties of sign, zeros of both signs and NaNs first
  // and later in an interval: every value is that of the spectrum reduced on its own.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> patterns{{1, -1, 2, -2, 0, 3, -3}, {nan, 5, -6, 6, 1, 2, 3},
                                                 {-0.0F, 0.0F, nan, -7, 7, 0.5F, -0.5F}, {4, 4, -4, 4, 9, -9, 1}};
  test::GridProject project;
  project.axis = {100, 101, 102, 103, 104, 105, 106};
  project.width = 8;
  // Four patterns take turns and the scale grows by 1 every four spots (spots 0 to 3 by 1, 36 to
  // 39 by 10), so no two spots have the same spectrum and a mix-up within a block shows.
  for (std::size_t k = 0; k < 40; ++k) {
    auto spectrum = patterns[k % patterns.size()];
    for (float& value : spectrum) value *= static_cast<float>(1 + k / 4);
    project.spectra.push_back(spectrum);
  }
  build(project);
  const MzRange::Range intervals{Interval(100, 103), Interval(101, 101), Interval(101.5, 106), Interval(104, 106)};
  // The same intervals as inclusive bin ranges, written out by hand so that the expectation does
  // not depend on the tested lookup: 101.5 to 106 starts at bin 2.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> bins{{0, 3}, {1, 1}, {2, 6}, {4, 6}};
  for (const auto mode : {IntervalProcessingMode::MAXIMUM, IntervalProcessingMode::MEAN}) {
    RecordingCallback callback;
    const auto graph = load(allSpots(40), intervals, mode, SmoothingStrength::NONE, callback);
    ASSERT_EQ(graph.values.size(), 40U);
    for (std::size_t k = 0; k < 40; ++k) {
      const auto& spectrum = project.spectra[k];
      for (std::size_t r = 0; r < bins.size(); ++r) {
        // The maximum starts from the first bin, not from 0, and this decides the NaN cases: a NaN
        // in front stays, since no comparison with it is true, while a later NaN is passed over.
        float expected = mode == IntervalProcessingMode::MAXIMUM ? spectrum[bins[r].first] : 0.0F;
        for (auto bin = bins[r].first; bin <= bins[r].second; ++bin) {
          if (mode == IntervalProcessingMode::MEAN) {
            // In mean mode a NaN anywhere in the interval makes the result NaN.
            expected += spectrum[bin];
          } else if (std::abs(spectrum[bin]) > std::abs(expected)) {
            // The strict comparison lets the first of two equal magnitudes win: 1, -1, 2, -2 gives
            // 2, not -2.
            expected = spectrum[bin];
          }
        }
        if (mode == IntervalProcessingMode::MEAN) expected /= static_cast<float>(bins[r].second - bins[r].first + 1);
        const double value = graph.values[k][r];
        // NaN is unequal to itself and -0 equals 0, so a plain comparison would reject correct
        // NaNs and overlook a lost sign; both are tested explicitly.
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(value)
                                         : value == expected && std::signbit(value) == std::signbit(expected))
            << "spot " << k << ", interval " << r << ": " << value << " instead of " << expected;
      }
    }
  }
}

// Weak and medium have to agree exactly, value by value, and a smoothed load runs through to the
// last announced step.
TEST_F(LoadSpotGraph, WeakAndMediumSmoothingAreTheSameAndReportAllSteps) {
  build(loaderRaster());
  const MzRange::Range intervals{Interval(100, 100), Interval(101, 101)};
  RecordingCallback weakCallback;
  const auto weak = load(allSpots(49), intervals, IntervalProcessingMode::MAXIMUM, SmoothingStrength::WEAK, weakCallback);
  RecordingCallback mediumCallback;
  const auto medium =
      load(allSpots(49), intervals, IntervalProcessingMode::MAXIMUM, SmoothingStrength::MEDIUM, mediumCallback);
  for (std::size_t i = 0; i < 49; ++i) {
    EXPECT_TRUE(std::equal(weak.values[i].begin(), weak.values[i].end(), medium.values[i].begin())) << i;
  }
  EXPECT_EQ(weakCallback.steps_.back(), "8/8 De-Normalizing intensities");
  EXPECT_EQ(weakCallback.steps_.size(), 11U);  // steps 0 .. 8 and the two neighbour searches
  EXPECT_EQ(weakCallback.finished_, 1);
  // Smoothing changed the second channel, which jumps from 4 to 0 every five spots.
  bool changed = false;
  // Two loads that both left the data alone would also agree, so at least one value must differ
  // from its input k % 5.
  for (std::size_t i = 0; i < 49; ++i) changed = changed || weak.values[i](1) != static_cast<double>(i % 5);
  EXPECT_TRUE(changed);
}

// Spot 0 lies in a corner, far from the centre spot 24, yet raising it changes the neighbours of
// spot 24: the depth check applies to the whole list, not to single neighbourhoods.
TEST_F(LoadSpotGraph, OneSpotAtAnotherDepthSwitchesToThreeDimensionalNeighbourhoods) {
  const MzRange::Range intervals{Interval(100, 101)};
  build(loaderRaster());
  RecordingCallback flatCallback;
  const auto flat = load(allSpots(49), intervals, IntervalProcessingMode::MEAN, SmoothingStrength::STRONG, flatCallback);
  EXPECT_EQ(flat.neighbours[24].size(), 4U);

  auto raised = loaderRaster();
  raised.raised = {0};
  storage_.reset();
  build(raised);
  // Confirms that the raised coordinate reached the project; without it the second load would be
  // flat again.
  ASSERT_EQ(storage_->getRegistration()->getCoordinate(0)(2), 10.0);
  RecordingCallback callback;
  const auto deep = load(allSpots(49), intervals, IntervalProcessingMode::MEAN, SmoothingStrength::STRONG, callback);
  EXPECT_EQ(deep.neighbours[24].size(), 6U);
}

TEST_F(LoadSpotGraph, EqualValuesAndSpotsWithoutNeighboursStayFinite) {
  // Every spectrum alike: the values come back as read.
  test::GridProject equal;
  equal.axis = {100, 101};
  equal.width = 4;
  // Sixteen identical spectra have no spread at all, so any division by a spread or a difference
  // of values would show up here as NaN or infinity.
  equal.spectra.assign(16, {3, 3});
  build(equal);
  RecordingCallback callback;
  const auto graph = load(allSpots(16), {Interval(100, 101)}, IntervalProcessingMode::MAXIMUM,
                          SmoothingStrength::VERY_STRONG, callback);
  for (const auto& values : graph.values) EXPECT_THAT(values, testing::ElementsAre(3.0));
  EXPECT_EQ(callback.finished_, 1);

  // Spot size 0: no neighbours within the radius, nothing to smooth with.
  auto lonely = loaderRaster();
  lonely.spotSize = 0;
  storage_.reset();
  build(lonely);
  RecordingCallback lonelyCallback;
  const auto alone = load(allSpots(49), {Interval(100, 100)}, IntervalProcessingMode::MAXIMUM,
                          SmoothingStrength::STRONG, lonelyCallback);
  for (std::size_t i = 0; i < 49; ++i) {
    EXPECT_TRUE(alone.neighbours[i].empty());
    // With nobody to average with, each spot keeps its input, for example 60 for spot 13 in column
    // 6. A small tolerance is allowed here, unlike for the equal spectra above.
    EXPECT_NEAR(alone.values[i](0), static_cast<double>(i % 7 * 10), 1e-9);
  }
  EXPECT_EQ(lonelyCallback.finished_, 1);
}


// Many blocks on several threads: 2200 spots without spot 700 (a block ends early there), read
// whole, stopped in the middle of a later round, and failing at the first spot without a
// normalisation factor. Every case behaves as reading block by block: the values and positions
// of each spot, the progress in spot order up to the stop or the failure, nothing after it.
struct LoaderRoundCase {
  // One way of reading the same list. The expected numbers below depend on the stop and the
  // factors, not on the thread count.
  const char* name;
  int threads;
  std::size_t stopAtProgress;  // 0: never
  std::size_t factors;         // spots with a normalisation factor
};

class LoadSpotGraphRounds : public LoadSpotGraph, public testing::WithParamInterface<LoaderRoundCase> {};

TEST_P(LoadSpotGraphRounds, ReadAsBlockByBlock) {
  constexpr std::size_t kSpots = 2200;
  test::GridProject project;
  project.axis = {100, 101, 102};
  project.width = 50;
  for (std::size_t k = 0; k < kSpots; ++k) {
    // The moduli 7, 5 and 11 make a spectrum recur only after 385 spots, so neighbouring spots
    // always differ. The second bin is zero or negative, so that signs matter in the maximum.
    project.spectra.push_back({static_cast<float>(k % 7), -static_cast<float>(k % 5), 0.5F * static_cast<float>(k % 11)});
  }
  build(project);
  std::vector<std::uint64_t> list;
  for (std::uint64_t k = 0; k < kSpots; ++k) {
    // From position 700 on, the list runs one ahead of its positions: position 700 holds spot 701.
    // Results are indexed by position, spectra and factors by spot.
    if (k != 700) list.push_back(k);
  }
  std::vector<double> factors;
  for (std::size_t k = 0; k < GetParam().factors; ++k) factors.push_back(1.0 + static_cast<double>(k % 3));
  // Fewer factors than spots: a normalisation of a smaller project.
  test::GridProject smaller = project;
  // The copy keeps the leading spectra, so spots 0 up to the number of factors minus 1 are the
  // ones that have a factor.
  smaller.spectra.resize(GetParam().factors);
  const auto factorStorage = GetParam().factors < kSpots ? smaller.build(dir_.file("smaller.tvl")) : storage_;
  const auto normalization = factorStorage->addNormalization(ObjectName("Thirds"), factors, 1.0);
  const MzRange::Range intervals{Interval(100, 100), Interval(101, 101), Interval(100, 102)};

  const int threads = omp_get_max_threads();
  omp_set_num_threads(GetParam().threads);
  RecordingCallback callback(RecordingCallback::atProgress(GetParam().stopAtProgress));
  math::filtering::SpotGraph graph;
  bool thrown = false;
  // The missing factor surfaces as an exception, not as a callback error. Catching it here lets
  // the thread setting below be restored and the progress made so far be examined.
  try {
    graph = load(SpotList(list), intervals, IntervalProcessingMode::MAXIMUM, SmoothingStrength::NONE, callback,
                 normalization);
  } catch (const InvalidParameterException&) {
    thrown = true;
  }
  omp_set_num_threads(threads);

  // Progress every 22 spots of the list.
  const std::size_t n = list.size();
  // With 2100 factors the first spot without one is 2100, at list position 2099 because spot 700
  // is absent. The last good position is 2098, so reports come at 0, 22 … 2090, which is 2098 / 22
  // + 1 = 96. A full read of 2199 spots gives 2198 / 22 + 1 = 100.
  const std::size_t reports = GetParam().stopAtProgress != 0 ? GetParam().stopAtProgress
                              : GetParam().factors < kSpots ? (GetParam().factors - 2) / 22 + 1
                                                            : (n - 1) / 22 + 1;
  ASSERT_EQ(callback.progress_.size(), reports);
  for (std::size_t r = 0; r < reports; ++r) {
    // Report r belongs to list position 22 · r, so equality in this order also rules out reports
    // that overtake each other between threads.
    EXPECT_EQ(callback.progress_[r], 100.0 * static_cast<double>(22 * r) / static_cast<double>(n)) << r;
  }
  EXPECT_EQ(thrown, GetParam().factors < kSpots);
  // After the exception `graph` was never assigned, so there is nothing left to compare.
  if (thrown) return;
  EXPECT_EQ(callback.finished_, GetParam().stopAtProgress == 0 ? 1 : 0);
  // The stopping spot itself is loaded: a stop at report 60 comes at position 22 · 59 = 1298,
  // which makes 1299 loaded spots.
  const std::size_t loaded = GetParam().stopAtProgress != 0 ? 22 * (GetParam().stopAtProgress - 1) + 1 : n;
  ASSERT_EQ(graph.values.size(), n);
  for (std::size_t h = 0; h < n; ++h) {
    if (h >= loaded) {
      // Blocks that were read ahead on other threads must not leave values behind the stop.
      EXPECT_EQ(graph.values[h].size(), 0U) << h;
      continue;
    }
    const auto& spectrum = project.spectra[list[h]];
    const double factor = factors[list[h]];
    // Finds the value of largest magnitude in two steps, the earlier bin winning a tie. Spot 4
    // holds 4, -4, 2 and has factor 2, so its three intervals give 2, -2 and 2.
    const float largest = std::abs(spectrum[1]) > std::abs(spectrum[0]) ? spectrum[1] : spectrum[0];
    const float widest = std::abs(spectrum[2]) > std::abs(largest) ? spectrum[2] : largest;
    ASSERT_THAT(graph.values[h], testing::ElementsAre(spectrum[0] / factor, spectrum[1] / factor, widest / factor))
        << "spot " << list[h];
    // The position comes from the spot number, not from h: spot 701 lies in column 1 and row 14,
    // at (50, 700, 0).
    EXPECT_EQ(graph.positions[h], (std::array<double, 3>{static_cast<double>(list[h] % 50 * 50),
                                                         static_cast<double>(list[h] / 50 * 50), 0}))
        << list[h];
  }
}

// Full reads, stops and missing factors each run with more than one thread count or position.
// Seven threads do not divide the work as evenly as four or one, and the stop at 100 falls on the
// very last report, with 20 spots still unread.
INSTANTIATE_TEST_SUITE_P(
    Tools, LoadSpotGraphRounds,
    testing::Values(LoaderRoundCase{"oneThread", 1, 0, 2200}, LoaderRoundCase{"fourThreads", 4, 0, 2200},
                    LoaderRoundCase{"stoppedInALaterRound", 4, 100, 2200},
                    LoaderRoundCase{"stoppedOnOneThread", 1, 60, 2200},
                    LoaderRoundCase{"missingFactor", 4, 0, 2100},
                    LoaderRoundCase{"stoppedOnSevenThreads", 7, 40, 2200},
                    LoaderRoundCase{"missingFactorOnSevenThreads", 7, 0, 1500}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace tavri::ms::tools
