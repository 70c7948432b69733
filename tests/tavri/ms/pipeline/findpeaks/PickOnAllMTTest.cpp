#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/pipeline/SpectraIterator.h"
#include "tavri/ms/pipeline/findpeaks/PickOnAllMT.h"
#include "tavri/ms/pipeline/findpeaks/PickOnAllMTWorker.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"

namespace tavri::ms::pipeline::findpeaks {
namespace {

using tavri::test::NonZeroSelection;
using tavri::test::TempDir;
using tavri::test::Spectrum;
using tavri::test::RecordingCallback;
using tavri::test::unitSpectra;
using tavri::test::VectorSpectraIterator;

// A picking item fed with the iterator, stride and selection, its histogram caught.
struct PickingRun {
  PickingRun(std::unique_ptr<AbstractSpectraIterator> spectra, std::uint64_t stride,
             std::shared_ptr<algorithms::IPeakSelection> selection, unsigned hardwareThreads) {
    item.setHardwareConcurrency([hardwareThreads] { return hardwareThreads; });
    connectPorts(item.histogramOutput_, histogram);
    // The iterator goes in as pushed by a reader: a pointer the item does not copy.
    OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
    connectPorts(source, item.spectraInput_);
    source.push(std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(std::move(spectra)));
    setInputValue(stride, item.strideInput_);
    setInputValue(std::move(selection), item.selectionInput_);
  }
  std::vector<double> counts() const {
    return histogram.hasValue() ? std::vector<double>(histogram.get()->begin(), histogram.get()->end())
                                : std::vector<double>();
  }

  PickOnAllMT item;
  InputPort<boost::numeric::ublas::vector<double>> histogram;
};

struct StrideCase {
  const char* name;
  std::uint64_t stride;
  unsigned hardwareThreads;
};

class PickOnAllMTStride : public testing::TestWithParam<StrideCase> {};

// Spectrum k of 20 has its only peak at bin k: the histogram shows which positions were
// picked, and the reads show that no other spectrum was read.
TEST_P(PickOnAllMTStride, TakesExactlyThePositionsThatAreMultiplesOfTheStride) {
  const StrideCase& c = GetParam();
  std::mutex readMutex;
  std::multiset<std::size_t> reads;
  auto spectra = std::make_unique<VectorSpectraIterator>(unitSpectra(20, 20), [&](std::size_t position) {
    const std::lock_guard<std::mutex> lock(readMutex);
    reads.insert(position);
  });
  PickingRun run(std::move(spectra), c.stride, std::make_shared<NonZeroSelection>(), c.hardwareThreads);
  RecordingCallback log;
  run.item.run(log);

  const std::uint64_t step = std::max<std::uint64_t>(c.stride, 1);
  std::vector<double> expected(20, 0.0);
  std::multiset<std::size_t> expectedReads{0};  // the bin count comes from the first spectrum
  for (std::size_t k = 0; k < 20; k += step) {
    expected[k] = 1.0;
    expectedReads.insert(k);
  }
  EXPECT_EQ(run.counts(), expected);
  EXPECT_EQ(reads, expectedReads);
  EXPECT_EQ(log.steps_, std::vector<std::string>{"0/0 Finding peaks"});
  EXPECT_EQ(log.finished_, 1);
  EXPECT_TRUE(log.errors_.empty());
  for (const double percent : log.progress_) {
    EXPECT_TRUE(percent >= 0.0 && percent <= 100.0) << percent;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PickOnAllMT, PickOnAllMTStride,
    testing::Values(StrideCase{"stride0LikeStride1", 0, 1}, StrideCase{"stride1", 1, 1},
                    StrideCase{"stride1SevenWorkers", 1, 8}, StrideCase{"stride3", 3, 1},
                    StrideCase{"stride3SevenWorkers", 3, 8}, StrideCase{"stride16", 16, 4},
                    StrideCase{"strideBeyondTheSpectraTakesTheFirst", 25, 8}),
    [](const auto& info) { return std::string(info.param.name); });

struct WorkerCountCase {
  const char* name;
  unsigned hardwareThreads;
  std::size_t workers;
};

class PickOnAllMTWorkers : public testing::TestWithParam<WorkerCountCase> {};

TEST_P(PickOnAllMTWorkers, OneWorkerPerHardwareThreadButOne) {
  const WorkerCountCase& c = GetParam();
  PickingRun run(std::make_unique<VectorSpectraIterator>(unitSpectra(50, 10)), 1,
                 std::make_shared<NonZeroSelection>(), c.hardwareThreads);
  RecordingCallback log;
  run.item.run(log);
  EXPECT_EQ(run.item.getWorkerCount(), c.workers);
  // 50 spectra cycle through 10 bins: 5 peaks per bin, whoever counted them.
  EXPECT_EQ(run.counts(), std::vector<double>(10, 5.0));
  EXPECT_TRUE(log.errors_.empty());
}

INSTANTIATE_TEST_SUITE_P(PickOnAllMT, PickOnAllMTWorkers,
                         testing::Values(WorkerCountCase{"unknownCountIsOneThread", 0, 1},
                                         WorkerCountCase{"oneThread", 1, 1}, WorkerCountCase{"twoThreads", 2, 1},
                                         WorkerCountCase{"fourThreads", 4, 3},
                                         WorkerCountCase{"eightThreads", 8, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickOnAllMT, AnIteratorWithoutSpectraGivesAnEmptyHistogram) {
  PickingRun run(std::make_unique<VectorSpectraIterator>(std::vector<Spectrum>{}), 1,
                 std::make_shared<NonZeroSelection>(), 8);
  RecordingCallback log;
  run.item.run(log);
  ASSERT_TRUE(run.histogram.hasValue());
  EXPECT_TRUE(run.counts().empty());
  EXPECT_EQ(log.finished_, 1);
  EXPECT_TRUE(log.progress_.empty());
}

TEST(PickOnAllMT, SelectionsThatPickNothingLeaveZerosAsLongAsTheFirstSpectrum) {
  PickingRun run(std::make_unique<VectorSpectraIterator>(std::vector<Spectrum>(30, Spectrum(7, 0.0))), 2,
                 std::make_shared<NonZeroSelection>(), 4);
  RecordingCallback log;
  run.item.run(log);
  EXPECT_EQ(run.counts(), std::vector<double>(7, 0.0));
}

TEST(PickOnAllMT, AFailingSelectionIsReportedAsAnErrorAfterEveryThreadEnded) {
  auto selection = std::make_shared<NonZeroSelection>([](const Spectrum& spectrum) {
    if (spectrum[13] != 0.0) throw std::runtime_error("Picking failed");
  });
  auto run = std::make_unique<PickingRun>(std::make_unique<VectorSpectraIterator>(unitSpectra(200, 20)), 1,
                                          selection, 8);
  RecordingCallback log;
  run->item.run(log);
  EXPECT_EQ(log.errors_, std::vector<std::string>{"Picking failed"});
  EXPECT_TRUE(log.hasError());
  EXPECT_FALSE(run->histogram.hasValue());
  EXPECT_EQ(log.finished_, 0);
  // A thread still running would end the process here.
  run.reset();
}

TEST(PickOnAllMT, APeakOutsideTheSpectrumIsAnError) {
  // The first spectrum sets the length: the longer second one has a peak beyond it.
  std::vector<Spectrum> spectra{Spectrum(4, 1.0), Spectrum(6, 1.0)};
  PickingRun run(std::make_unique<VectorSpectraIterator>(spectra), 1, std::make_shared<NonZeroSelection>(), 1);
  RecordingCallback log;
  run.item.run(log);
  EXPECT_EQ(log.errors_, std::vector<std::string>{"Peak selection returned bin 5 outside a spectrum of 4 bins"});
  EXPECT_FALSE(run.histogram.hasValue());
}

TEST(PickOnAllMTWorker, APeakOutsideTheHistogramLeavesItUnchanged) {
  RecordingCallback log;
  PickOnAllMTWorker worker(std::make_shared<NonZeroSelection>(), 3, log);
  Spectrum spectrum(5, 0.0);
  spectrum[1] = 1.0;
  spectrum[4] = 1.0;
  EXPECT_THAT([&] { worker.process(spectrum); },
              testing::ThrowsMessage<std::out_of_range>(
                  testing::StrEq("Peak selection returned bin 4 outside a spectrum of 3 bins")));
  EXPECT_EQ(std::vector<double>(worker.getHistogram().begin(), worker.getHistogram().end()),
            std::vector<double>(3, 0.0));
}

TEST(PickOnAllMT, ACancelledRunPushesThePartialHistogram) {
  RecordingCallback log;
  // The fifth spectrum picked cancels the run.
  std::atomic<int> picked{0};
  auto selection = std::make_shared<NonZeroSelection>([&](const Spectrum&) {
    if (++picked == 5) log.cancel();
  });
  PickingRun run(std::make_unique<VectorSpectraIterator>(unitSpectra(1000, 10)), 1, selection, 4);
  run.item.run(log);
  ASSERT_TRUE(run.histogram.hasValue());
  const std::vector<double> counts = run.counts();
  const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
  // Each of the three workers picks at most the spectrum it holds after the cancellation.
  EXPECT_GE(total, 5.0);
  EXPECT_LE(total, 7.0);
  EXPECT_EQ(log.finished_, 1);
  EXPECT_TRUE(log.errors_.empty());
}

// Notes whether two calls were ever inside it at once; each call gives way to the other threads
// while inside, so that calls that are not kept apart meet.
class OverlapLog : public Callback {
public:
  bool progress(double) override { return enter(); }
  void status(std::uint64_t, std::uint64_t, const std::string&) override { enter(); }
  void warning(const std::string&) override { enter(); }
  void finished() override { enter(); }
  bool isCancelled() override { return enter(); }

  std::atomic<bool> overlapped_{false};

protected:
  void onError(const std::string&) override { enter(); }

private:
  bool enter() {
    if (++inside_ > 1) overlapped_ = true;
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
    --inside_;
    return false;
  }

  std::atomic<int> inside_{0};
};

TEST(PickOnAllMT, TheCallbackIsCalledByOneThreadAtATime) {
  OverlapLog log;
  // The selection reports through the callback it is handed, from every worker.
  class ReportingSelection : public algorithms::IPeakSelection {
  public:
    std::set<std::uint64_t> selectPeaks(const Spectrum&, Callback& callback) override {
      callback.status(0, 0, "Selecting");
      callback.warning("Few peaks");
      callback.progress(50.0);
      return {0};
    }
  };
  PickingRun run(std::make_unique<VectorSpectraIterator>(unitSpectra(400, 4)), 1,
                 std::make_shared<ReportingSelection>(), 8);
  run.item.run(log);
  EXPECT_EQ(run.counts(), (std::vector<double>{400, 0, 0, 0}));
  EXPECT_FALSE(log.overlapped_);
}

// More spectra than the stack holds, and the only worker held up in its first spectrum until
// the producer waits for a free entry: the cancellation must reach the waiting producer.
TEST(PickOnAllMT, ACancellationEndsAProducerWaitingOnAFullStack) {
  RecordingCallback log;
  std::mutex mutex;
  std::condition_variable readsChanged;
  std::size_t reads = 0;
  auto spectra = std::make_unique<VectorSpectraIterator>(
      std::vector<Spectrum>(PickOnAllMT::kStackCapacity + 100, Spectrum(1, 1.0)), [&](std::size_t) {
        {
          const std::lock_guard<std::mutex> lock(mutex);
          ++reads;
        }
        readsChanged.notify_all();
      });
  bool first = true;
  auto selection = std::make_shared<NonZeroSelection>([&](const Spectrum&) {
    if (!first) return;
    first = false;
    std::unique_lock<std::mutex> lock(mutex);
    // The first read gives the bin count; then every entry is filled and one more spectrum
    // is read, whose entry the producer waits for.
    readsChanged.wait(lock, [&] { return reads >= PickOnAllMT::kStackCapacity + 2; });
    log.cancel();
  });
  PickingRun run(std::move(spectra), 1, selection, 1);
  run.item.run(log);
  EXPECT_EQ(run.counts(), std::vector<double>{1.0});
  EXPECT_EQ(log.finished_, 1);
}

// The peak-finding project: every 16th spot, picked with one and with seven workers.
TEST(PickOnAllMT, CountsThePeaksOfAProjectAlikeForOneAndSevenWorkers) {
  const TempDir dir;
  const auto storage = tavri::test::twoPeakProject(dir.file("peaks.tvl"));
  std::vector<std::vector<double>> histograms;
  for (const unsigned hardwareThreads : {1U, 8U}) {
    auto selection = std::make_shared<algorithms::PeakSelectionOMP>(1, 3.0);
    PickingRun run(std::make_unique<SpectraIterator>(storage->getSpectraGroups(), nullptr), 16, selection,
                   hardwareThreads);
    RecordingCallback log;
    run.item.run(log);
    ASSERT_TRUE(log.errors_.empty());
    histograms.push_back(run.counts());
  }
  EXPECT_EQ(histograms[0], histograms[1]);
  // Spots 0, 16, ..., 384: 25 spectra, those with x = k % 20 below 10 in the left half.
  int left = 0;
  for (int k = 0; k < 400; k += 16) left += k % 20 < 10 ? 1 : 0;
  ASSERT_EQ(histograms[0].size(), 2000U);
  EXPECT_EQ(histograms[0][500], left);
  EXPECT_EQ(histograms[0][1500], 25 - left);
  EXPECT_EQ(std::accumulate(histograms[0].begin(), histograms[0].end(), 0.0), 25.0);
}

}  // namespace
}  // namespace tavri::ms::pipeline::findpeaks
