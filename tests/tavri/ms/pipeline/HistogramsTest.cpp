/*
 * Runs the Histograms item on small peak-list projects and checks what it pushes, reports and
 * leaves behind. HistogramRun fills the three inputs and connects both outputs; a test then calls
 * run with a RecordingCallback and reads the receiving ports. One test follows a full run over 40
 * spectra, the other a cancelled run, a refused name and an empty spot list. Each run gets a fresh
 * fixture because a run consumes its inputs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/pipeline/Histograms.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/pipeline/PipelineTestSupport.h"

namespace tavri::ms::pipeline {
namespace {

using Created = std::vector<std::shared_ptr<StorageObject>>;

using tavri::test::RecordingCallback;
using test::peakListProject;

struct HistogramRun {
  Histograms item;
  InputPort<std::shared_ptr<ThresholdMzRange>> range;
  InputPort<Created> created;

  // Both outputs are wired before run, since an output closed by its push refuses later
  // connections.
  HistogramRun(const std::shared_ptr<IStorage>& storage, const SpotList& spots, const std::string& name) {
    setInputValue(spots, item.spotListInput_);
    setInputValue(storage->getSpectraGroups(), item.spectraGroupInput_);
    setInputValue(name, item.saveNameInput_);
    connectPorts(item.rangeOutput_, range);
    connectPorts(item.createdObjectsOutput_, created);
  }
};

TEST(Histograms, StoresThePeakCountsAsAThresholdRange) {
  test::TempDir dir;
  const auto storage = peakListProject(dir, 40);
  std::vector<std::uint64_t> all(40);
  for (std::uint64_t k = 0; k < 40; ++k) all[k] = k;
  HistogramRun run(storage, SpotList(all), "Source: Imported Peaks");
  RecordingCallback callback;
  run.item.run(callback);
  ASSERT_TRUE(run.item.hasExecuted());
  ASSERT_TRUE(run.range.hasValue());
  const auto range = *run.range.get();
  // 14 spectra of 40 have a peak in bin 3; fewer than 100 spots make the threshold 1.
  EXPECT_EQ(range->getValues(), (std::vector<double>{0, 40, 1, 14}));
  EXPECT_EQ(range->getThreshold(), 1.0);
  EXPECT_EQ(range->getThresholdMode(), 1);
  EXPECT_EQ(range->getMetaValue("DataDescription"), "Count");
  EXPECT_EQ(range->getName().toString(), "Source: Imported Peaks");
  // Bin 0 has count 0 and falls below the threshold of 1. Bin 2 gets in through its single NaN
  // entry, so NaN counts as a peak here.
  EXPECT_EQ(range->getIndices(), (std::vector<std::uint64_t>{1, 2, 3}));
  ASSERT_TRUE(run.created.hasValue());
  EXPECT_EQ(*run.created.get(), Created{range});
  EXPECT_EQ(callback.statuses_, std::vector<std::string>{"Building histogram"});
  // One report per 16 spectra: 0, 16 and 32 of 40 give 0, 40 and 80 percent.
  EXPECT_EQ(callback.progress_, (std::vector<double>{0, 40, 80}));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_FALSE(run.item.spotListInput_.hasValue()) << "the run consumed its inputs";
}

TEST(Histograms, ACancelledOrRefusedRunStoresAndPushesNothing) {
  test::TempDir dir;
  const auto storage = peakListProject(dir, 3);
  {
    HistogramRun run(storage, SpotList{0, 1, 2}, "Cancelled");
    // Answering true to a query cancels the run, which then returns without throwing, pushing or
    // reporting that it finished.
    RecordingCallback callback([](int) { return true; });
    run.item.run(callback);
    EXPECT_FALSE(run.range.hasValue());
    EXPECT_FALSE(run.created.hasValue());
    EXPECT_EQ(callback.finished_, 0);
  }
  {
    // A name of blanks alone counts as empty and makes run throw before anything reaches the range
    // port.
    HistogramRun run(storage, SpotList{0, 1, 2}, "  ");
    RecordingCallback callback;
    EXPECT_THAT([&] { run.item.run(callback); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Invalid name (!name_.empty())")));
    EXPECT_FALSE(run.range.hasValue());
  }
  {
    // An empty spot list is valid input: the range is still pushed, with a zero for each of the 4
    // bins, and the threshold stays at 1.
    HistogramRun run(storage, SpotList(), "Empty");
    RecordingCallback callback;
    run.item.run(callback);
    const auto range = *run.range.get();
    EXPECT_EQ(range->getValues(), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(range->getThreshold(), 1.0);
  }
}

}  // namespace
}  // namespace tavri::ms::pipeline
