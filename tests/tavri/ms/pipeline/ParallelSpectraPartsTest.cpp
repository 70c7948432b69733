/*
 * Checks how ParallelSpectraParts splits a sequence of spectra into adjoining ranges and runs one
 * function on all of them. Each part gets its own iterator, its half-open range and a Progress
 * whose add tells it whether to go on. The tests cover the number of parts, complete coverage,
 * reports from the calling thread, and stopping through the callback or an exception. Tests that
 * have to run parts skip themselves when there is only one usable core.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/pipeline/ObservationsIterator.h"
#include "tavri/ms/pipeline/ParallelSpectraParts.h"
#include "tavri/platform/SystemMemory.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;

// `count` observations of one value each: observation i is i.
ObservationsIterator parallelPartsSequence(std::size_t count) {
  // One row and `count` columns: a column is an observation. Since its value equals its index, a
  // part can prove that it reads the right spectrum.
  math::SampleMatrix observations(1, count);
  for (std::size_t i = 0; i < count; ++i) observations(0, i) = static_cast<double>(i);
  return ObservationsIterator(observations);
}

// Adds one spectrum after the other until told to stop; a part that is never told fails.
void parallelPartsUntilStopped(ParallelSpectraParts::Progress& progress) {
  // The bound turns a missing stop into a test failure instead of an endless loop. It is far above
  // the 5000 spectra of the sequences, so a part does not run out before the stop can reach it.
  for (int i = 0; i < 10000000; ++i) {
    if (!progress.add(1)) return;
  }
  ADD_FAILURE() << "a part was never told to stop";
}

TEST(ParallelSpectraParts, NoPartsForShortSequencesOrIteratorsThatCannotSkip) {
  // 511 is one spectrum short of two parts of 256, so splitting is not worth it.
  const ObservationsIterator shortOne = parallelPartsSequence(511);
  EXPECT_TRUE(ParallelSpectraParts(shortOne, shortOne.count(), 256).empty());
  // Long enough to split, but this iterator cannot skip to the start of a later part.
  const test::VectorSpectraIterator plain(test::unitSpectra(5000, 1));
  EXPECT_TRUE(ParallelSpectraParts(plain, plain.count(), 256).empty());
  const ObservationsIterator longOne = parallelPartsSequence(5000);
  const ParallelSpectraParts parts(longOne, longOne.count(), 256);
  // 5000 spectra hold 19 full stretches of 256, so here the cores set the number of parts, capped
  // at 8. With a single core there are no parts at all rather than one.
  const std::size_t cores = std::min<std::size_t>(platform::getUsableCoreCount(), 8);
  EXPECT_EQ(parts.size(), cores < 2 ? 0 : cores);
}

TEST(ParallelSpectraParts, EveryPartGoesThroughItsOwnSpectraOnceAndTheCallerReports) {
  const ObservationsIterator spectra = parallelPartsSequence(5000);
  ParallelSpectraParts parts(spectra, spectra.count(), 256);
  if (parts.empty()) GTEST_SKIP() << "one usable core";
  // Parts write to `seen` without a lock: their ranges do not overlap, so they touch different
  // ints. A std::vector<bool> would not allow this, because its neighbouring elements can share a
  // byte.
  std::vector<int> seen(5000, 0);
  std::mutex mutex;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  // The thread of every progress report, noted under the callback's lock.
  std::set<std::thread::id> threads;
  // Returning false lets the run go on; only the reporting thread is noted.
  RecordingCallback log([&threads](const RecordingCallback::Report& report) {
    if (report.kind == RecordingCallback::Kind::Progress) threads.insert(std::this_thread::get_id());
    return false;
  });
  const bool done = parts.run(
      [&](AbstractSpectraIterator& part, std::size_t first, std::size_t end, ParallelSpectraParts::Progress& progress) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          ranges.emplace_back(first, end);
        }
        // A failed ASSERT in this loop returns from the lambda and so ends this part only, not the
        // test.
        for (std::size_t i = first; i < end; ++i) {
          // Each part stands where its range begins and holds the spectra of the sequence.
          ASSERT_EQ(part.currentIndex(), i);
          ASSERT_EQ(part.currentSpectrum()[0], static_cast<double>(i));
          ++seen[i];
          part.next();
          if (!progress.add(1)) return;
        }
      },
      log);
  EXPECT_TRUE(done);
  // A skipped spectrum would leave 0 and one visited twice 2, so 5000 ones prove that each was
  // visited exactly once.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 5000);
  // The parts enter their ranges in whatever order their threads get the lock, so they are sorted
  // before checking that they adjoin.
  std::sort(ranges.begin(), ranges.end());
  ASSERT_EQ(ranges.size(), parts.size());
  EXPECT_EQ(ranges.front().first, 0U);
  EXPECT_EQ(ranges.back().second, 5000U);
  for (std::size_t k = 1; k < ranges.size(); ++k) EXPECT_EQ(ranges[k].first, ranges[k - 1].second);
  // Whatever thread a part runs on, progress reaches the callback on the thread that called run.
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  // The reports one thread going through the sequence gives.
  std::vector<double> expected;
  // 313 reports, from 0 for spectrum 0 to 99.84 for spectrum 4992. The doubles are compared
  // exactly, so the order of multiplication and division matters.
  for (std::size_t i = 0; i < 5000; i += 16) expected.push_back(static_cast<double>(i) * 100.0 / 5000.0);
  EXPECT_EQ(log.progress_, expected);
  EXPECT_EQ(log.finished_, 0);  // the item that runs the parts says when it has finished
}

TEST(ParallelSpectraParts, AStopAtTheFirstReportStartsNothingAndALaterOneStopsEveryPart) {
  const ObservationsIterator spectra = parallelPartsSequence(5000);
  {
    ParallelSpectraParts parts(spectra, spectra.count(), 256);
    if (parts.empty()) GTEST_SKIP() << "one usable core";
    int started = 0;
    // Queries are counted from 0, so this one cancels at the report of 0 percent, before a part
    // has started.
    RecordingCallback log([](int query) { return query == 0; });
    EXPECT_FALSE(parts.run([&](AbstractSpectraIterator&, std::size_t, std::size_t,
                               ParallelSpectraParts::Progress&) { ++started; },
                           log));
    EXPECT_EQ(started, 0);
    EXPECT_EQ(log.progress_, std::vector<double>{0.0});
  }
  // The skip in the block above leaves the whole test, so there are parts to run from here on.
  ParallelSpectraParts parts(spectra, spectra.count(), 256);
  // Cancels at the second report, after 16 of 5000 spectra, which is 0.32 percent. Each part then
  // has to see add return false, or it fails in parallelPartsUntilStopped.
  RecordingCallback log([](int query) { return query == 1; });
  EXPECT_FALSE(parts.run([](AbstractSpectraIterator&, std::size_t, std::size_t,
                            ParallelSpectraParts::Progress& progress) { parallelPartsUntilStopped(progress); },
                         log));
  EXPECT_EQ(log.progress_, (std::vector<double>{0.0, 16 * 100.0 / 5000.0}));
}

TEST(ParallelSpectraParts, TheErrorOfOnePartStopsTheOthersAndIsThrown) {
  const ObservationsIterator spectra = parallelPartsSequence(5000);
  ParallelSpectraParts parts(spectra, spectra.count(), 256);
  if (parts.empty()) GTEST_SKIP() << "one usable core";
  RecordingCallback log;
  EXPECT_THAT(
      [&] {
        parts.run(
            [](AbstractSpectraIterator&, std::size_t first, std::size_t, ParallelSpectraParts::Progress& progress) {
              // Only the part that begins at spectrum 0 throws. The others loop until the error
              // stops them, and run rethrows it to the caller with its type and message unchanged.
              if (first == 0) throw std::runtime_error("Spectra of different lengths");
              parallelPartsUntilStopped(progress);
            },
            log);
      },
      testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Spectra of different lengths")));
}

}  // namespace
}  // namespace tavri::ms::pipeline
