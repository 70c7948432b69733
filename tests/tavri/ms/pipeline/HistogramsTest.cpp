#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/pipeline/Histograms.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using Created = std::vector<std::shared_ptr<StorageObject>>;

// Peak lists over 4 bins: bin 1 in every spectrum, bin 2 NaN in spectrum 1, bin 3 every third.
std::shared_ptr<IStorage> histogramProject(const test::TempDir& dir, std::uint64_t spectra) {
  std::vector<std::vector<float>> peaks;
  for (std::uint64_t k = 0; k < spectra; ++k) {
    peaks.push_back({0, 5, k == 1 ? std::numeric_limits<float>::quiet_NaN() : 0, k % 3 == 0 ? 2.0F : 0});
  }
  return test::buildProject(dir.file("peaks.tvl"), {100, 101, 102, 103}, peaks);
}

// Records progress and answers it with the given rule.
class HistogramCallback : public NoCallback {
public:
  explicit HistogramCallback(bool cancel = false) : cancel_(cancel) {}
  bool progress(double percent) override {
    progress_.push_back(percent);
    return cancel_;
  }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override { status_.push_back(text); }
  void finished() override { ++finished_; }
  std::vector<double> progress_;
  std::vector<std::string> status_;
  int finished_ = 0;

private:
  bool cancel_;
};

struct HistogramRun {
  Histograms item;
  InputPort<std::shared_ptr<ThresholdMzRange>> range;
  InputPort<Created> created;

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
  const auto storage = histogramProject(dir, 40);
  std::vector<std::uint64_t> all(40);
  for (std::uint64_t k = 0; k < 40; ++k) all[k] = k;
  HistogramRun run(storage, SpotList(all), "Source: Imported Peaks");
  HistogramCallback callback;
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
  EXPECT_EQ(range->getIndices(), (std::vector<std::uint64_t>{1, 2, 3}));
  ASSERT_TRUE(run.created.hasValue());
  EXPECT_EQ(*run.created.get(), Created{range});
  EXPECT_EQ(callback.status_, std::vector<std::string>{"Building histogram"});
  EXPECT_EQ(callback.progress_, (std::vector<double>{0, 40, 80}));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_FALSE(run.item.spotListInput_.hasValue()) << "the run consumed its inputs";
}

TEST(Histograms, ACancelledOrRefusedRunStoresAndPushesNothing) {
  test::TempDir dir;
  const auto storage = histogramProject(dir, 3);
  {
    HistogramRun run(storage, SpotList{0, 1, 2}, "Cancelled");
    HistogramCallback callback(true);
    run.item.run(callback);
    EXPECT_FALSE(run.range.hasValue());
    EXPECT_FALSE(run.created.hasValue());
    EXPECT_EQ(callback.finished_, 0);
  }
  {
    HistogramRun run(storage, SpotList{0, 1, 2}, "  ");
    HistogramCallback callback;
    EXPECT_THAT([&] { run.item.run(callback); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Invalid name (!name_.empty())")));
    EXPECT_FALSE(run.range.hasValue());
  }
  {
    HistogramRun run(storage, SpotList(), "Empty");
    HistogramCallback callback;
    run.item.run(callback);
    const auto range = *run.range.get();
    EXPECT_EQ(range->getValues(), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(range->getThreshold(), 1.0);
  }
}

}  // namespace
}  // namespace tavri::ms::pipeline
