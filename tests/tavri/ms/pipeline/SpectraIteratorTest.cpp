/*
 * Checks the iterators that hand spectra through the pipeline one at a time, and the collector
 * that gathers them into a matrix with one column per spectrum. They share one contract:
 * currentSpectrum gives the spectrum at currentIndex, next moves on and tells whether there is
 * one, and a clone moves independently. Expected values are worked out by hand or built by reading
 * each spot alone through the spectra group. Reading in blocks, cancelling, and walking clones on
 * several threads must all give exactly those values.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/MeanSpectraIterator.h"
#include "tavri/ms/pipeline/ObservationCollector.h"
#include "tavri/ms/pipeline/ObservationsIterator.h"
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"
#include "tavri/ms/pipeline/SpectraIterator.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/math/SampleMatrix.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using algorithms::test::spectrum;
using algorithms::test::toStd;
using Values = std::vector<double>;

// Three spectra over the axis 100 .. 103.
const std::vector<std::vector<float>> kIteratorSpectra{{1, 2, 3, 4}, {5, -6, 7, 8}, {0, 10, 20, 30}};

// The scale is the whole factor a normalised iterator should apply: the target factor divided by
// the spot's normalization value. Without a scale the result is the raw spectrum in double.
Values iteratorRaw(std::uint64_t spot, double scale = 1.0) {
  Values out;
  for (float value : kIteratorSpectra[spot]) out.push_back(value * scale);
  return out;
}

Values iteratorRawOf(const std::vector<std::vector<float>>& spectra, std::size_t spot) {
  return Values(spectra[spot].begin(), spectra[spot].end());
}

class SpectraIteratorTest : public testing::Test {
protected:
  // The members are initialised in this order, each from the one before: the project file needs
  // the directory, and the group comes from the storage.
  test::TempDir dir_;
  std::shared_ptr<IStorage> storage_ = test::buildProject(dir_.file("it.tvl"), {100, 101, 102, 103}, kIteratorSpectra);
  std::shared_ptr<SpectraGroup> group_ = storage_->getSpectraGroups();
};

// A range holds the first and last bin index, both included, so {0, 2} covers three bins. A range
// whose first index is above its last is empty.
struct IntervalCase {
  const char* name;
  Values spectrum;
  std::vector<MassIndexRange> ranges;
  IntervalProcessingMode mode;
  Values expected;
};

class IntervalIntensities : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalIntensities, MatchesHandComputedValues) {
  const IntervalCase& c = GetParam();
  EXPECT_EQ(toStd(computeIntervalIntensities(spectrum(c.spectrum), c.ranges, c.mode)), c.expected);
}

// The mean of 2, -5 and 3 is 0, and the mean of 4 and 8 is 6. An empty range still takes its place
// in the result, as 0, so that values and ranges stay paired. The range {2, 1} starts past the end
// of a two-value spectrum and yet gives 0, because an empty range reads nothing.
INSTANTIATE_TEST_SUITE_P(
    Pipeline, IntervalIntensities,
    testing::Values(
        // The largest magnitude is negative: it is taken as it is.
        IntervalCase{"maximumKeepsNegative", {2, -5, 3}, {{0, 2}}, IntervalProcessingMode::MAXIMUM, {-5}},
        IntervalCase{"meanOfMixedSigns", {2, -5, 3}, {{0, 2}}, IntervalProcessingMode::MEAN, {0}},
        // Equal magnitudes: the first one wins.
        IntervalCase{"maximumFirstOnTies", {3, -3}, {{0, 1}}, IntervalProcessingMode::MAXIMUM, {3}},
        IntervalCase{"emptyRangesGiveZero", {4, 8}, {{1, 0}, {0, 1}, {2, 1}}, IntervalProcessingMode::MEAN,
                     {0, 6, 0}},
        IntervalCase{"emptyRangeMaximum", {4, 8}, {{1, 0}, {1, 1}}, IntervalProcessingMode::MAXIMUM, {0, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// The last index is included, so {1, 2} asks for a third value that a spectrum of two does not
// have.
TEST(IntervalIntensitiesErrors, RangeBeyondTheSpectrumThrows) {
  EXPECT_THROW(computeIntervalIntensities(spectrum({1, 2}), {{1, 2}}, IntervalProcessingMode::MEAN),
               std::out_of_range);
}

TEST_F(SpectraIteratorTest, YieldsEverySpectrumOnceThenEnds) {
  SpectraIterator it(group_, nullptr);
  ASSERT_EQ(it.count(), 3U);
  for (std::uint64_t k = 0; k < 3; ++k) {
    EXPECT_EQ(it.currentIndex(), k);
    EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(k));
    // True for the first two steps and false for the step past the last spectrum: the result
    // speaks of the new position, not of the one just left.
    EXPECT_EQ(it.next(), k < 2);
  }
  EXPECT_TRUE(it.currentSpectrum().empty());
  EXPECT_EQ(it.currentIndex(), 3U);
  // Stepping on after the end goes on counting, from 3 to 4. Code that looks for the end must
  // therefore test for an index at or above count, not for equality.
  EXPECT_FALSE(it.next());
  EXPECT_EQ(it.currentIndex(), 4U);
}

// With no spots the iterator is at its end from the start, so a loop that reads before it tests
// needs to look at count first.
TEST_F(SpectraIteratorTest, EmptySpotListEndsAtOnce) {
  SpectraIterator it(group_, nullptr);
  it.setSpots(SpotList());
  EXPECT_EQ(it.count(), 0U);
  EXPECT_FALSE(it.next());
}

TEST_F(SpectraIteratorTest, CloneStartsWhereTakenAndMovesOnItsOwn) {
  SpectraIterator it(group_, nullptr);
  ASSERT_TRUE(it.next());
  const auto clone = it.clone();
  EXPECT_EQ(clone->currentIndex(), 1U);
  EXPECT_EQ(toStd(clone->currentSpectrum()), iteratorRaw(1));
  ASSERT_TRUE(clone->next());
  EXPECT_EQ(toStd(clone->currentSpectrum()), iteratorRaw(2));
  EXPECT_EQ(it.currentIndex(), 1U);
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(1));
}

// Normalization values belong to spots, not to positions in the spot list. At position 1 stands
// spot 2, so its raw values are multiplied by 2 ÷ 0.5 = 4; looking the value up by position would
// divide by 4, the value of spot 1.
TEST_F(SpectraIteratorTest, NormalizesBySpotIndexFromTheFirstSpectrumOn) {
  const auto normalization = storage_->addNormalization(ObjectName("Norm"), {2, 4, 0.5}, 10);
  SpectraIterator it(group_, normalization);
  it.setSpots(SpotList{0, 2});
  // Factor 1 until a target is set: raw ÷ value[spot].
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(0, 1 / 2.0));
  // The spectrum was already read with factor 1. A new target must take effect on the current
  // position too, so a result kept from the earlier read may not be handed out again.
  it.setNormalizationTarget(20);  // factor 20 ÷ 10
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(0, 2 / 2.0));
  ASSERT_TRUE(it.next());
  EXPECT_EQ(it.currentIndex(), 1U);
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(2, 2 / 0.5));
}

TEST_F(SpectraIteratorTest, TargetWithoutNormalizationChangesNothing) {
  SpectraIterator it(group_, nullptr);
  it.setNormalizationTarget(20);
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(0));
}

TEST_F(SpectraIteratorTest, ReducesToTheIntervalsThatMeetTheAxis) {
  SpectraIterator it(group_, nullptr);
  // Between 100 and 101: no bin; 101 .. 102: bins 1 and 2; wholly above the axis: left out.
  const MzRange::Range intervals{{100.2, 100.8}, {100.9, 102.1}, {200, 300}};
  // Spot 1 is (5, -6, 7, 8). The first interval lies within the axis but holds no bin and gives 0;
  // the second covers -6 and 7, with maximum 7 and mean 0.5. The third gives no value at all, so
  // three intervals yield two values.
  it.setIntervals(intervals, IntervalProcessingMode::MAXIMUM);
  it.setSpots(SpotList{1});
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{0, 7}));
  // Changing the mode after a read must reduce the raw spectrum afresh, while the spot list set
  // before stays in force.
  it.setIntervals(intervals, IntervalProcessingMode::MEAN);
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{0, 0.5}));
}

TEST_F(SpectraIteratorTest, ReadsASpotOnlyWhenItsSpectrumIsAsked) {
  // Spot 999 does not exist: reading it fails, stepping over it does not.
  SpectraIterator it(group_, nullptr);
  it.setSpots(SpotList{0, 999});
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRaw(0));
  ASSERT_TRUE(it.next());
  EXPECT_FALSE(it.next());
  // Setting the spots puts the iterator back to the first of them: it stood past the end, and next
  // succeeds again.
  it.setSpots(SpotList{0, 999});
  ASSERT_TRUE(it.next());
  // The failure surfaces at the read and names the spots that were asked for, here the single spot
  // 999.
  EXPECT_THAT([&] { it.currentSpectrum(); },
              testing::ThrowsMessage<std::exception>(testing::HasSubstr("spots 999 to 999 is outside")));
}

// 37 spots (two whole 16-spot chunks and a part) of 6 bins with values unique to spot and bin.
std::vector<std::vector<float>> blockReadSpectra() {
  std::vector<std::vector<float>> spectra;
  for (int spot = 0; spot < 37; ++spot) {
    std::vector<float> spectrum;
    // The size of a value is 7 × spot + bin, and with bins below 7 no two places share one, so a
    // mixed-up spot or bin shows. Odd bins are negative: spot 2, bin 3 holds -17. The mixed signs
    // also put the choice of the largest magnitude to work.
    for (int bin = 0; bin < 6; ++bin) spectrum.push_back(static_cast<float>((bin % 2 == 0 ? 1 : -1) * (spot * 7 + bin)));
    spectra.push_back(spectrum);
  }
  return spectra;
}

// What a spot's spectrum is when read alone: raw × factor ÷ normalisation value, then reduced.
Values spotBySpot(const SpectraGroup& group, std::uint64_t spot, double scale, const std::vector<MassIndexRange>& ranges,
                  IntervalProcessingMode mode) {
  // Reads through the group and not through an iterator, so the expected value does not depend on
  // the block reading under test. Results are compared exactly, so the order of the arithmetic
  // counts: the scale is formed first and then multiplied in, and another order could differ in
  // the last bit.
  const std::vector<float> raw = group.getSpectrum(spot);
  Values values;
  for (float value : raw) values.push_back(value * scale);
  return toStd(computeIntervalIntensities(spectrum(values), ranges, mode));
}

TEST(SpectraIteratorBlocks, ReadInBlocksGivesTheSpectraReadOneByOne) {
  test::TempDir dir;
  const std::vector<std::vector<float>> spectra = blockReadSpectra();
  const auto storage = test::buildProject(dir.file("blocks.tvl"), {100, 101, 102, 103, 104, 105}, spectra);
  const auto group = storage->getSpectraGroups();
  std::vector<double> norms;
  // The values run 1 to 5 and start over, so neighbouring spots in a block differ: spot 7 has 1 +
  // 2 = 3.
  for (std::size_t spot = 0; spot < spectra.size(); ++spot) norms.push_back(1.0 + static_cast<double>(spot % 5));
  const auto normalization = storage->addNormalization(ObjectName("Norm"), norms, 4);
  const MzRange::Range intervals{{99.5, 101.5}, {101.9, 104.1}, {104.5, 105.5}};
  // The three intervals cover bins 0 and 1, bins 2 to 4, and bin 5.
  const std::vector<MassIndexRange> ranges = findIntervalRanges(*group, intervals);
  // Runs that cross chunk borders, gaps, a step back and the partial last chunk.
  const SpotList spots{0, 1, 2, 14, 15, 16, 17, 31, 32, 33, 3, 4, 36, 35, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  for (const IntervalProcessingMode mode : {IntervalProcessingMode::MAXIMUM, IntervalProcessingMode::MEAN}) {
    SpectraIterator it(group, normalization);
    it.setIntervals(intervals, mode);
    it.setNormalizationTarget(8);  // factor 8 ÷ 4
    it.setSpots(spots);
    std::size_t read = 0;
    do {
      // currentIndex is a position in the spot list, so the list is needed to find the spot that
      // was read.
      const std::uint64_t spot = spots[it.currentIndex()];
      EXPECT_EQ(toStd(it.currentSpectrum()), spotBySpot(*group, spot, 2.0 / norms[spot], ranges, mode))
          << "spot " << spot;
      ++read;
    } while (it.next());
    // Guards against a walk that ends early, which the comparisons inside the loop would not
    // notice.
    EXPECT_EQ(read, spots.size());
  }
  // Every spot in order, whole spectra, no normalisation.
  SpectraIterator all(group, nullptr);
  EXPECT_EQ(all.count(), 37U);
  do {
    EXPECT_EQ(toStd(all.currentSpectrum()), iteratorRawOf(spectra, all.currentIndex()));
  } while (all.next());
}

TEST(SpectraIteratorBlocks, CloneKeepsItsBlockWhileTheOtherReadsOn) {
  test::TempDir dir;
  const std::vector<std::vector<float>> spectra = blockReadSpectra();
  const auto storage = test::buildProject(dir.file("shared.tvl"), {100, 101, 102, 103, 104, 105}, spectra);
  SpectraIterator it(storage->getSpectraGroups(), nullptr);
  // This read loads the first block, so that the clone taken next has one to share. If the
  // original later overwrote that block in place, the clone would hand out values from spots
  // further on; a new block must leave the shared one as it is.
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRawOf(spectra, 0));
  // The clone shares the chunk of spots 0 to 15; the original then reads the next two chunks.
  const auto clone = it.clone();
  while (it.currentIndex() < 20) it.next();
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRawOf(spectra, 20));
  ASSERT_TRUE(it.next());
  while (it.currentIndex() < 33) it.next();
  EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRawOf(spectra, 33));
  // Both go on alone, each through every chunk that follows.
  do {
    EXPECT_EQ(toStd(clone->currentSpectrum()), iteratorRawOf(spectra, clone->currentIndex()))
        << "clone at " << clone->currentIndex();
  } while (clone->next());
  // The clone has to reach the end by itself, from spot 0 to 36, although the original had long
  // moved to other blocks when it started.
  EXPECT_EQ(clone->currentIndex(), 37U);
  do {
    EXPECT_EQ(toStd(it.currentSpectrum()), iteratorRawOf(spectra, it.currentIndex())) << "at " << it.currentIndex();
  } while (it.next());
}

// Runs a fresh collector on the iterator, which each run hands over unchanged, into `observations`.
std::function<void(RecordingCallback&, InputPort<math::SampleMatrix>&)> iteratorCollect(
    std::unique_ptr<AbstractSpectraIterator> iterator) {
  // A std::function must be copyable and a unique_ptr is not, so the iterator lives in a
  // shared_ptr that the lambda holds. All runs of one returned function use that same iterator,
  // which is what lets a test collect again after a cancelled run.
  auto given = std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(std::move(iterator));
  return [given](RecordingCallback& log, InputPort<math::SampleMatrix>& observations) {
    ObservationCollector collector;
    OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
    connectPorts(source, collector.spectraInput_);
    connectPorts(collector.observationsOutput_, observations);
    source.push(given);
    collector.run(log);
  };
}

// The second run uses the iterator that the cancelled one was given. It must still begin at spot
// 0, so the collector may not leave the iterator moved on when it stops.
TEST(SpectraIteratorBlocks, CancelledCollectionLeavesTheIteratorReadable) {
  test::TempDir dir;
  const std::vector<std::vector<float>> spectra = blockReadSpectra();
  const auto storage = test::buildProject(dir.file("cancel.tvl"), {100, 101, 102, 103, 104, 105}, spectra);
  const auto group = storage->getSpectraGroups();
  const MzRange::Range intervals{{99.5, 102.5}, {102.9, 105.5}};
  const std::vector<MassIndexRange> ranges = findIntervalRanges(*group, intervals);
  auto iterator = std::make_unique<SpectraIterator>(group, nullptr);
  iterator->setIntervals(intervals, IntervalProcessingMode::MEAN);
  const auto collect = iteratorCollect(std::move(iterator));
  // Cancelled at the second progress report, inside the second chunk: nothing is pushed.
  InputPort<math::SampleMatrix> cancelled;
  // The number passed in counts the callback's queries from 0, so the first report passes and the
  // second cancels.
  RecordingCallback cancelling([](int query) { return query >= 1; });
  collect(cancelling, cancelled);
  EXPECT_FALSE(cancelled.hasValue());
  EXPECT_EQ(cancelling.finished_, 0);
  // A run that goes through gives every spot's spectrum as read alone, the last partial chunk too.
  InputPort<math::SampleMatrix> observations;
  RecordingCallback log;
  collect(log, observations);
  ASSERT_TRUE(observations.hasValue());
  const math::SampleMatrix matrix = *observations.get();
  ASSERT_EQ(matrix.size2(), 37U);
  for (std::uint64_t spot = 0; spot < 37; ++spot) {
    EXPECT_EQ(toStd(boost::numeric::ublas::vector<double>(boost::numeric::ublas::column(matrix, spot))),
              spotBySpot(*group, spot, 1.0, ranges, IntervalProcessingMode::MEAN))
        << "spot " << spot;
  }
}

// The region has no mean spectrum at first; after the read it has one. Bin by bin the means are (1
// + 5 + 0) ÷ 3 = 2, (2 - 6 + 10) ÷ 3 = 2, 30 ÷ 3 = 10 and 42 ÷ 3 = 14. There is one spectrum per
// region, so count is 1.
TEST_F(SpectraIteratorTest, MeanSpectraAreComputedWhenMissing) {
  const std::vector<std::shared_ptr<AbstractRegion>> regions{storage_->getRootRegion()};
  ASSERT_FALSE(regions[0]->hasMeanSpectrum(nullptr));
  MeanSpectraIterator it(regions, group_, nullptr);
  ASSERT_EQ(it.count(), 1U);
  // Per-bin mean and maximum of the three spectra.
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{2, 2, 10, 14}));
  EXPECT_TRUE(regions[0]->hasMeanSpectrum(nullptr));
  it.setMode(MeanSpectraIterator::Mode::SKYLINE);
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{5, 10, 20, 30}));
  // Intervals apply to the current mode's spectrum: the interval covers bins 2 and 3 of the
  // skyline, and the larger of 20 and 30 remains. The clone taken next must keep both the mode and
  // the intervals.
  it.setIntervals({{101.5, 103.5}}, IntervalProcessingMode::MAXIMUM);
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{30}));
  const auto clone = it.clone();
  EXPECT_FALSE(it.next());
  EXPECT_TRUE(it.currentSpectrum().empty());
  EXPECT_EQ(toStd(clone->currentSpectrum()), (Values{30}));
}

// Rows are features and columns are spectra, so the columns read (0, 10), (1, 11) and (2, 12).
math::SampleMatrix iteratorObservations() {
  math::SampleMatrix m(2, 3);
  for (std::size_t j = 0; j < 3; ++j) {
    m(0, j) = static_cast<double>(j);
    m(1, j) = 10.0 + static_cast<double>(j);
  }
  return m;
}

TEST(ObservationsIteratorTest, YieldsTheColumns) {
  ObservationsIterator it(iteratorObservations());
  ASSERT_EQ(it.count(), 3U);
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{0, 10}));
  ASSERT_TRUE(it.next());
  const auto clone = it.clone();
  ASSERT_TRUE(it.next());
  EXPECT_EQ(toStd(it.currentSpectrum()), (Values{2, 12}));
  EXPECT_FALSE(it.next());
  EXPECT_TRUE(it.currentSpectrum().empty());
  EXPECT_EQ(it.currentIndex(), 3U);
  EXPECT_EQ(toStd(clone->currentSpectrum()), (Values{1, 11}));
}

// Mode NONE needs no component analysis: the null pointer is accepted, and count, position and
// spectra are those of the source.
TEST(ProjectionProxyTest, ModeNonePassesSpectraUnchanged) {
  ObservationsIterator source(iteratorObservations());
  ProjectionSpectraIteratorProxy proxy(source, ProjectionSpectraIteratorProxy::Mode::NONE, nullptr);
  EXPECT_EQ(proxy.count(), 3U);
  EXPECT_EQ(toStd(proxy.currentSpectrum()), (Values{0, 10}));
  ASSERT_TRUE(proxy.next());
  EXPECT_EQ(proxy.currentIndex(), 1U);
  EXPECT_EQ(source.currentIndex(), 0U);  // the proxy works on its own clone
  EXPECT_EQ(toStd(proxy.currentSpectrum()), (Values{1, 11}));
}

// The constructor itself throws when the source stands on a spectrum, because it already has one
// to project. With a source of no columns there is nothing to project, so the same unknown mode
// passes and the proxy is simply at its end.
TEST(ProjectionProxyTest, UnknownModeThrowsOnceThereIsASpectrum) {
  const auto mode = static_cast<ProjectionSpectraIteratorProxy::Mode>(3);
  ObservationsIterator source(iteratorObservations());
  EXPECT_THAT([&] { ProjectionSpectraIteratorProxy(source, mode, nullptr); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("Invalid projection mode")));
  ObservationsIterator exhausted(math::SampleMatrix(2, 0));
  ProjectionSpectraIteratorProxy proxy(exhausted, mode, nullptr);
  EXPECT_TRUE(proxy.currentSpectrum().empty());
}

// A missing analysis is reported on construction, not at the first read, so a caller has to be
// ready for the exception there.
TEST(ProjectionProxyTest, ProjectionModesNeedAComponentAnalysis) {
  ObservationsIterator source(iteratorObservations());
  EXPECT_THAT([&] { ProjectionSpectraIteratorProxy(source, ProjectionSpectraIteratorProxy::Mode::UNSCALED, nullptr); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("Projection needs a component analysis")));
}

// Two components over the four bins of the fixture: the sum of bins 0 and 1, and bin 3.
std::shared_ptr<PCA> iteratorPca(IStorage& storage, const SpectraGroup& group) {
  StorageMatrix base(4, 2);
  // The entries are set to zero first, so that each component picks up just the bins given a 1
  // below.
  base.clear();
  base(0, 0) = 1;
  base(1, 0) = 1;
  base(3, 1) = 1;
  StorageMatrix coefficients(2, 3);
  coefficients.clear();
  // Scaling takes (0, 2, 0, 0) off a spectrum and divides by (1, 1, 1, 2); centring then takes off
  // (1, 1, 1, 1). The coefficients stay zero, since projecting uses the base vectors and not the
  // stored scores.
  return storage.addPca(*group.getGlobalMassAxis(), ObjectName("PCA"), base, coefficients, {}, {1, 1}, {1, 1, 1, 1},
                        {0, 2, 0, 0}, {1, 1, 1, 2}, {0, 1, 2}, nullptr, 0, 0);
}

TEST_F(SpectraIteratorTest, ProjectsOntoTheComponents) {
  const auto pca = iteratorPca(*storage_, *group_);
  SpectraIterator source(group_, nullptr);
  // Spectrum 0 is (1, 2, 3, 4).
  ProjectionSpectraIteratorProxy unscaled(source, ProjectionSpectraIteratorProxy::Mode::UNSCALED, pca);
  EXPECT_EQ(toStd(unscaled.currentSpectrum()), (Values{3, 4}));
  // Scaled (1, 0, 3, 2), centred (0, -1, 2, 1).
  ProjectionSpectraIteratorProxy scaled(source, ProjectionSpectraIteratorProxy::Mode::SCALED, pca);
  // The centred spectrum (0, -1, 2, 1) gives 0 - 1 = -1 for the first component and 1 for the
  // second. Bin 2 belongs to neither, so its 2 has no effect.
  EXPECT_EQ(toStd(scaled.currentSpectrum()), (Values{-1, 1}));
  const auto clone = scaled.clone();
  ASSERT_TRUE(scaled.next());
  ASSERT_TRUE(scaled.next());
  EXPECT_FALSE(scaled.next());
  EXPECT_TRUE(scaled.currentSpectrum().empty());
  EXPECT_EQ(toStd(clone->currentSpectrum()), (Values{-1, 1}));
}


// The spectra an iterator hands out from where it stands to its end.
std::vector<Values> iteratorWalk(AbstractSpectraIterator& it) {
  // Tests the position before reading, so an iterator that is already at its end gives an empty
  // list. The threaded test relies on this for a clone made at count.
  std::vector<Values> spectra;
  while (it.currentIndex() < it.count()) {
    spectra.push_back(toStd(it.currentSpectrum()));
    it.next();
  }
  return spectra;
}

// What writeCurrentSpectrum gives into room for `capacity` values, each filled with -99 first.
std::pair<std::size_t, Values> iteratorWritten(const AbstractSpectraIterator& it, std::size_t capacity) {
  // Places that were not written still hold -99, which lets a caller see both how much was written
  // and that nothing went beyond it.
  Values room(capacity, -99.0);
  const std::size_t length = it.writeCurrentSpectrum(room.data(), capacity);
  return {length, room};
}

// The iterators of the read pass over two projects: the 37 spots of blockReadSpectra, and the
// fixture's three spectra with a PCA of two components.
class SpectraIteratorWriting : public SpectraIteratorTest {
protected:
  // The default initialisers below have run by the time this body starts, so both projects exist
  // and can take a normalization and a PCA.
  SpectraIteratorWriting() {
    std::vector<double> norms;
    for (std::size_t spot = 0; spot < blockSpectra_.size(); ++spot) norms.push_back(1.0 + static_cast<double>(spot % 5));
    normalization_ = blocks_->addNormalization(ObjectName("Norm"), norms, 4);
    pca_ = iteratorPca(*storage_, *group_);
  }

  struct Made {
    const char* name;
    std::unique_ptr<AbstractSpectraIterator> iterator;
  };
  // Each call builds new iterators at their first spectrum, so the tests cannot disturb each
  // other. The name goes into the failure trace.
  std::vector<Made> iterators() const {
    std::vector<Made> made;
    auto reduced = std::make_unique<SpectraIterator>(blocks_->getSpectraGroups(), normalization_);
    reduced->setIntervals({{99.5, 101.5}, {101.9, 104.1}, {104.5, 105.5}}, IntervalProcessingMode::MAXIMUM);
    // The stored target is 4, so this doubles the values before they are divided by the spot's
    // normalization value.
    reduced->setNormalizationTarget(8);
    reduced->setSpots(SpotList{0, 1, 2, 14, 15, 16, 17, 31, 32, 33, 3, 4, 36, 35, 20, 21, 22});
    made.push_back({"reduced, normalised, spots with gaps", std::move(reduced)});
    made.push_back({"whole spectra", std::make_unique<SpectraIterator>(blocks_->getSpectraGroups(), nullptr)});
    made.push_back({"observations", std::make_unique<ObservationsIterator>(iteratorObservations())});
    // A local source is enough, because each proxy works on its own clone and does not refer to
    // this object after the function returns.
    const SpectraIterator small(group_, nullptr);
    made.push_back({"projection none", std::make_unique<ProjectionSpectraIteratorProxy>(
                                           small, ProjectionSpectraIteratorProxy::Mode::NONE, nullptr)});
    made.push_back({"projection scaled", std::make_unique<ProjectionSpectraIteratorProxy>(
                                             small, ProjectionSpectraIteratorProxy::Mode::SCALED, pca_)});
    return made;
  }

  test::TempDir blocksDir_;
  // Declared before the storage, whose initialiser reads it.
  std::vector<std::vector<float>> blockSpectra_ = blockReadSpectra();
  std::shared_ptr<IStorage> blocks_ =
      test::buildProject(blocksDir_.file("blocks.tvl"), {100, 101, 102, 103, 104, 105}, blockSpectra_);
  std::shared_ptr<Normalization> normalization_;
  std::shared_ptr<PCA> pca_;
};

TEST_F(SpectraIteratorWriting, WritesTheSpectrumItHandsOutOnlyWhereItFits) {
  for (const Made& made : iterators()) {
    SCOPED_TRACE(made.name);
    // Walks a clone, so that the iterator itself still stands at its first spectrum for the checks
    // below.
    const std::vector<Values> expected = iteratorWalk(*made.iterator->clone());
    ASSERT_FALSE(expected.empty());
    const auto it = made.iterator->clone();
    for (const Values& spectrum : expected) {
      // Before the spectrum was asked for, then after.
      EXPECT_EQ(iteratorWritten(*it, spectrum.size() + 1),
                std::make_pair(spectrum.size(), [&] {
                  // The room is one value larger than the spectrum, so the expected result ends in
                  // an untouched -99.
                  Values room = spectrum;
                  room.push_back(-99.0);
                  return room;
                }()));
      EXPECT_EQ(toStd(it->currentSpectrum()), spectrum);
      EXPECT_EQ(iteratorWritten(*it, spectrum.size()), std::make_pair(spectrum.size(), spectrum));
      it->next();
      // Too little room: the length, and nothing written.
      if (it->currentIndex() < it->count()) {
        // The new position has not been read yet, so the length must be known without a call to
        // currentSpectrum. The room is taken from the previous spectrum, which works because the
        // spectra of one iterator here have equal lengths.
        EXPECT_EQ(iteratorWritten(*it, spectrum.size() - 1),
                  std::make_pair(spectrum.size(), Values(spectrum.size() - 1, -99.0)));
      }
    }
    // Past the end the length is 0 and the room stays untouched, even though there would be space.
    EXPECT_EQ(iteratorWritten(*it, 4), std::make_pair(std::size_t{0}, Values(4, -99.0)));
  }
}

TEST_F(SpectraIteratorWriting, ClonesAtAPositionReadOnThreadsOfTheirOwn) {
  for (const Made& made : iterators()) {
    SCOPED_TRACE(made.name);
    const std::vector<Values> expected = iteratorWalk(*made.iterator->clone());
    const std::size_t count = expected.size();
    // The original keeps its place and reads on beside them.
    made.iterator->next();
    // The first, a middle, the last and the end position. For 37 spectra these are 0, 18, 36 and
    // 37, the last giving an empty walk. A start counts from the beginning of the spectra and not
    // from where the original stands, which is already at 1.
    const std::vector<std::size_t> starts{0, count / 2, count - 1, count};
    std::vector<std::unique_ptr<AbstractSpectraIterator>> clones;
    for (const std::size_t start : starts) {
      clones.push_back(made.iterator->cloneAt(start));
      ASSERT_NE(clones.back(), nullptr);
      EXPECT_EQ(clones.back()->currentIndex(), start);
    }
    // Sized before any thread starts, with one more place for the original, so each walk stores
    // into an element of its own and the vector does not move meanwhile.
    std::vector<std::vector<Values>> walked(clones.size() + 1);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < clones.size(); ++k) {
      // The index is captured by value because the loop changes it while the thread runs. The rest
      // is captured by reference and outlives the threads, which are joined below.
      threads.emplace_back([&, k] { walked[k] = iteratorWalk(*clones[k]); });
    }
    // The original is read on this thread while the clones are running, so an iterator and its
    // clones may not change anything they share without guarding it.
    walked.back() = iteratorWalk(*made.iterator);
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < starts.size(); ++k) {
      EXPECT_EQ(walked[k], std::vector<Values>(expected.begin() + static_cast<long>(starts[k]), expected.end()))
          << "from " << starts[k];
    }
    EXPECT_EQ(walked.back(), std::vector<Values>(expected.begin() + 1, expected.end()));
  }
}

// A null result means that the iterator cannot start at a given position, and callers have to fall
// back to a plain walk. The proxy can do so just when its source can: over a SpectraIterator it
// gives a clone, over this one it gives none.
TEST(SpectraIteratorCloneAt, IteratorsThatCannotSkipGiveNone) {
  const test::VectorSpectraIterator plain(test::unitSpectra(4, 2));
  EXPECT_EQ(plain.cloneAt(1), nullptr);
  const ProjectionSpectraIteratorProxy proxy(plain, ProjectionSpectraIteratorProxy::Mode::NONE, nullptr);
  EXPECT_EQ(proxy.cloneAt(1), nullptr);
}

// 3000 spots of 6 bins, values unique to spot and bin.
std::vector<std::vector<float>> manySpotSpectra() {
  std::vector<std::vector<float>> spectra;
  for (int spot = 0; spot < 3000; ++spot) {
    std::vector<float> spectrum;
    // The factor in front runs through -1, 0 and 1 from bin to bin. Spot 4 starts with 0, 29 and
    // -30, so signs and zeros fall differently in neighbouring spots.
    for (int bin = 0; bin < 6; ++bin) spectrum.push_back(static_cast<float>(((spot + bin) % 3 - 1) * (spot * 7 + bin)));
    spectra.push_back(spectrum);
  }
  return spectra;
}

// Long enough to be collected in parts on several threads where there are the cores for it.
TEST(ObservationCollectorParts, CollectEveryColumnAsReadAloneAndStopOnRequest) {
  test::TempDir dir;
  const auto storage = test::buildProject(dir.file("many.tvl"), {100, 101, 102, 103, 104, 105}, manySpotSpectra());
  const auto group = storage->getSpectraGroups();
  std::vector<double> norms;
  for (std::size_t spot = 0; spot < 3000; ++spot) norms.push_back(1.0 + static_cast<double>(spot % 9));
  const auto normalization = storage->addNormalization(ObjectName("Norm"), norms, 1);
  const MzRange::Range intervals{{99.5, 101.5}, {101.9, 104.1}, {104.5, 105.5}};
  const std::vector<MassIndexRange> ranges = findIntervalRanges(*group, intervals);
  auto iterator = std::make_unique<SpectraIterator>(group, normalization);
  iterator->setIntervals(intervals, IntervalProcessingMode::MAXIMUM);
  const auto collect = iteratorCollect(std::move(iterator));
  // A report comes every 16 spectra, so 3000 spots give 188 reports, numbered 0 to 187. The list
  // takes the first ones and the very last, where nearly all columns are already filled and still
  // nothing may be pushed.
  for (const int stopAt : {0, 1, 3, 187}) {
    InputPort<math::SampleMatrix> stopped;
    // Answers yes to a single query and no to later ones, so the collector must act on the first
    // yes instead of asking again.
    RecordingCallback stopping([stopAt](int query) { return query == stopAt; });
    collect(stopping, stopped);
    EXPECT_FALSE(stopped.hasValue()) << "stopped at report " << stopAt;
    EXPECT_EQ(stopping.finished_, 0);
    // No report may follow the one that stopped the run, even if other parts are still being
    // collected at that moment.
    EXPECT_EQ(stopping.progress_.size(), static_cast<std::size_t>(stopAt + 1));
  }
  InputPort<math::SampleMatrix> observations;
  RecordingCallback log;
  collect(log, observations);
  ASSERT_TRUE(observations.hasValue());
  const math::SampleMatrix& matrix = *observations.get();
  ASSERT_EQ(matrix.size1(), 3U);
  ASSERT_EQ(matrix.size2(), 3000U);
  for (std::uint64_t spot = 0; spot < 3000; ++spot) {
    // Stops at the first wrong column instead of listing up to 3000 of them. No target was set, so
    // the scale is 1 divided by the spot's normalization value.
    ASSERT_EQ(toStd(boost::numeric::ublas::vector<double>(boost::numeric::ublas::column(matrix, spot))),
              spotBySpot(*group, spot, 1.0 / norms[spot], ranges, IntervalProcessingMode::MAXIMUM))
        << "spot " << spot;
  }
  EXPECT_EQ(log.finished_, 1);
  // As one thread reports: every 16 spectra.
  std::vector<double> progress;
  // The reports must come once each and in rising order however the work was split: 0, then 16 ×
  // 100 ÷ 3000 ≈ 0.53, up to 2992 × 100 ÷ 3000 ≈ 99.73. A final 100 is not reported. The
  // comparison is exact, so the percentage has to be computed in this order.
  for (std::size_t i = 0; i < 3000; i += 16) progress.push_back(static_cast<double>(i) * 100.0 / 3000.0);
  EXPECT_EQ(log.progress_, progress);
}

}  // namespace
}  // namespace tavri::ms::pipeline
