/*
 * Checks how the writers at the end of the peak-finding pipeline turn results into stored objects:
 * a histogram of peak counts becomes a range with a threshold, and a set of bin indices becomes a
 * peak list. The threshold arithmetic is first tested alone through a static call. The remaining
 * tests connect the ports, set the inputs, run the item with a recording callback, and then look
 * at both the pushed outputs and the project storage. They share one fixture, which owns a small
 * project on disk, the meta information and the ports that catch the outputs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/algorithms/PeakSelectionSNR.h"
#include "tavri/ms/pipeline/findpeaks/MzRangeWriter.h"
#include "tavri/ms/pipeline/findpeaks/PeakListWriter.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline::findpeaks {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::Spectrum;
using tavri::test::TempDir;
using Selection = std::shared_ptr<algorithms::IPeakSelection>;
using Objects = std::vector<std::shared_ptr<StorageObject>>;

// The kind of selection matters to the range writer, not only its settings: with this one the
// threshold starts at 1 % of the examined spectra, with the one below at 10 %.
Selection omp() { return std::make_shared<algorithms::PeakSelectionOMP>(10, 3.0); }
Selection snr() { return std::make_shared<algorithms::PeakSelectionSNR>(3.0, 5, 21, 0.5); }

// Gives the spots 0 to count - 1. A count of 3 gives 0, 1 and 2.
SpotList firstSpots(std::uint64_t count) {
  std::vector<std::uint64_t> spots(count);
  std::iota(spots.begin(), spots.end(), 0);
  return SpotList(spots);
}

// The histogram gets its full size first, because std::copy only assigns to elements that already
// exist.
Spectrum histogramOf(const std::vector<double>& counts) {
  Spectrum histogram(counts.size());
  std::copy(counts.begin(), counts.end(), histogram.begin());
  return histogram;
}

// One histogram with the run that produced it. The examined spectra are spots divided by stride,
// and signalToNoise chooses between the 10 % and the 1 % share.
struct ThresholdCase {
  const char* name;
  std::uint64_t spots;
  std::uint64_t stride;
  bool signalToNoise;
  std::vector<double> histogram;
  double expected;
};

class MzRangeWriterThreshold : public testing::TestWithParam<ThresholdCase> {};

// The share of the examined spectra is the starting point. If it is not below the largest count,
// one below that count takes its place, and the result is never less than 1. The comparison is
// exact, so the arithmetic must not be rounded differently.
TEST_P(MzRangeWriterThreshold, FollowsTheExaminedSpectra) {
  const ThresholdCase& c = GetParam();
  EXPECT_EQ(MzRangeWriter::threshold(histogramOf(c.histogram), c.spots, c.stride, c.signalToNoise), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    MzRangeWriter, MzRangeWriterThreshold,
    testing::Values(
        // 10000 ÷ 1 × 1 % = 100, below the largest count.
        ThresholdCase{"onePercentOfTheSpectra", 10000, 1, false, {0, 500, 120}, 100},
        // 1000 ÷ 16 × 1 % = 0.625, raised to 1.
        ThresholdCase{"raisedToOne", 1000, 16, false, {0, 50, 3}, 1},
        // 100000 × 10 % = 10000, not below the largest count 4000: one below it.
        ThresholdCase{"oneBelowTheLargestCount", 100000, 1, true, {4000, 12, 0}, 3999},
        ThresholdCase{"strideZeroCountsAsOne", 10000, 0, false, {0, 500, 120}, 100},
        // One below the largest count would be -1 and 0: bins without a peak would belong.
        ThresholdCase{"allZeroHistogram", 1000, 1, false, {0, 0, 0}, 1},
        ThresholdCase{"largestCountOne", 1000, 1, false, {0, 1, 0}, 1},
        ThresholdCase{"emptyHistogram", 1000, 1, false, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A project of four bins; the writers store into it.
class PeakWriters : public testing::Test {
protected:
  PeakWriters()
      : storage_(tavri::test::buildProject(dir_.file("writers.tvl"), {100, 101, 102, 103},
                                           {{1, 2, 3, 4}, {4, 3, 2, 1}})) {
    // Both entries should reappear on the stored object, which shows that the writers copy the
    // meta information over.
    metaInformation_.setValue("Tool/Name", "Find Peaks");
    metaInformation_.setValue("Tool/Parameters/Sigma", "3.000000");
  }

  // Feeds the range writer; the outputs go to range_ and created_.
  void feed(MzRangeWriter& item, const std::vector<double>& histogram, std::uint64_t spots, std::uint64_t stride,
            const Selection& selection, const std::string& saveName = "Peaks") {
    connectPorts(item.rangeOutput_, range_);
    connectPorts(item.createdObjectsOutput_, created_);
    setInputValue(histogramOf(histogram), item.histogramInput_);
    setInputValue(metaInformation_, item.metaInformationInput_);
    setInputValue(saveName, item.saveNameInput_);
    setInputValue(storage_->getSpectraGroups()->getGlobalMassAxis(), item.massAxisInput_);
    // The number of spots need not match the two spectra in the project. It only enters the
    // threshold: 1000 spots at stride 16 are 62.5 examined spectra, of which 1 % is 0.625, raised
    // to 1.
    setInputValue(firstSpots(spots), item.spotsInput_);
    setInputValue(stride, item.strideInput_);
    setInputValue(selection, item.selectionInput_);
    setInputValue(storage_, item.storageInput_);
  }

  // The folder is declared before the storage, so it is constructed first and destroyed last. The
  // project file needs it for as long as the storage is open.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  MetaInformation metaInformation_;
  InputPort<std::shared_ptr<MzRange>> range_;
  InputPort<Objects> created_;
};

TEST_F(PeakWriters, MzRangeWriterStoresTheCountsWithTheThresholdAndMetaInformation) {
  MzRangeWriter item;
  feed(item, {0, 50, 3, 1}, 1000, 16, omp());
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(range_.hasValue() && created_.hasValue());
  // The port carries the base type, so the cast is needed to reach the threshold and also proves
  // which kind of range was stored.
  const auto range = std::dynamic_pointer_cast<ThresholdMzRange>(*range_.get());
  ASSERT_TRUE(range);
  // Shared pointers compare by address: the created object must be the very range that was pushed,
  // not an equal copy.
  EXPECT_EQ(*created_.get(), Objects{range});
  EXPECT_EQ(range->getName().toString(), "Peaks");
  EXPECT_EQ(range->getValues(), (std::vector<double>{0, 50, 3, 1}));
  EXPECT_EQ(range->getThreshold(), 1.0);
  EXPECT_EQ(range->getThresholdMode(), 1);
  // Bin 3 has a count of exactly 1 and belongs, so the threshold is inclusive. Bin 0 with no peak
  // stays out.
  EXPECT_EQ(range->getIndices(), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Sigma"), "3.000000");
  EXPECT_EQ(range->getMetaValue("Tool/Name"), "Find Peaks");
  EXPECT_EQ(storage_->getMzRanges().size(), 1U);
  // The whole event list is compared, so an additional progress report or warning would fail here
  // too.
  EXPECT_EQ(log.events_, (std::vector<std::string>{"status 0/0 Storing results", "finished"}));
}

struct StoredBinsCase {
  const char* name;
  std::vector<double> histogram;
  std::uint64_t spots;
  std::uint64_t stride;
  bool signalToNoise;
  double threshold;
  std::vector<std::uint64_t> bins;
};

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class MzRangeWriterStoredBins : public PeakWriters, public testing::WithParamInterface<StoredBinsCase> {};

TEST_P(MzRangeWriterStoredBins, AreThoseThatReachTheThreshold) {
  const StoredBinsCase& c = GetParam();
  MzRangeWriter item;
  feed(item, c.histogram, c.spots, c.stride, c.signalToNoise ? snr() : omp());
  RecordingCallback log;
  item.run(log);
  const auto range = std::dynamic_pointer_cast<ThresholdMzRange>(*range_.get());
  ASSERT_TRUE(range);
  // This value tells the two selections apart in the first case. 10 % of 100000 is 10000, above
  // the largest count 4000, which gives 3999; 1 % would be 1000 and would stay, although bins 0
  // and 3 would be chosen either way.
  EXPECT_EQ(range->getThreshold(), c.threshold);
  EXPECT_EQ(range->getIndices(), c.bins);
}

INSTANTIATE_TEST_SUITE_P(
    MzRangeWriter, MzRangeWriterStoredBins,
    testing::Values(StoredBinsCase{"theLargestCountsAlwaysBelong", {4000, 12, 0, 4000}, 100000, 1, true, 3999, {0, 3}},
                    StoredBinsCase{"nothingFromAnAllZeroHistogram", {0, 0, 0, 0}, 400, 16, false, 1, {}},
                    StoredBinsCase{"noBinWithoutAPeak", {0, 1, 0, 1}, 400, 1, false, 1, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// A name of two spaces is refused just like an empty one.
TEST_F(PeakWriters, AnEmptySaveNameStoresNothing) {
  MzRangeWriter item;
  feed(item, {0, 1, 0, 0}, 400, 16, omp(), "  ");
  RecordingCallback log;
  // The exception leaves run itself instead of being handed to the callback as an error.
  EXPECT_THAT([&] { item.run(log); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name")));
  // The name must be refused before anything is stored or pushed, so that a failed run leaves the
  // project without a half-finished range.
  EXPECT_TRUE(storage_->getMzRanges().empty());
  EXPECT_FALSE(range_.hasValue());
}

// The peaks are a set, as the writer's input expects, so they are sorted and free of duplicates
// however a case lists them.
struct PeakListCase {
  const char* name;
  std::set<std::uint64_t> peaks;
};

class PeakListWriterPeaks : public PeakWriters, public testing::WithParamInterface<PeakListCase> {};

TEST_P(PeakListWriterPeaks, StoresTheIndicesOnTheMassAxis) {
  PeakListWriter item;
  InputPort<std::shared_ptr<PeakList>> peakList;
  connectPorts(item.peakListOutput_, peakList);
  connectPorts(item.createdObjectsOutput_, created_);
  setInputValue(GetParam().peaks, item.peaksInput_);
  setInputValue(metaInformation_, item.metaInformationInput_);
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  setInputValue(std::string("Mean peaks"), item.saveNameInput_);
  setInputValue(storage_, item.storageInput_);
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(peakList.hasValue() && created_.hasValue());
  const std::shared_ptr<PeakList> stored = *peakList.get();
  EXPECT_EQ(*created_.get(), Objects{stored});
  EXPECT_EQ(stored->getName().toString(), "Mean peaks");
  // The set is walked in ascending order: a case written as {3, 1} must be stored as 1, 3.
  EXPECT_EQ(stored->getIndices(), std::vector<std::uint64_t>(GetParam().peaks.begin(), GetParam().peaks.end()));
  std::vector<double> axis;
  stored->getSamplePositions()->getPositions(axis);
  // The list keeps the whole mass axis and not just the positions of its peaks, so its indices
  // stay valid on it. This also holds when there are no peaks.
  EXPECT_EQ(axis, (std::vector<double>{100, 101, 102, 103}));
  EXPECT_EQ(stored->getMetaValue("Tool/Parameters/Sigma"), "3.000000");
  EXPECT_EQ(log.events_, (std::vector<std::string>{"status 0/0 Storing results", "finished"}));
}

INSTANTIATE_TEST_SUITE_P(PeakListWriter, PeakListWriterPeaks,
                         testing::Values(PeakListCase{"twoPeaks", {3, 1}}, PeakListCase{"noPeaks", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::pipeline::findpeaks
