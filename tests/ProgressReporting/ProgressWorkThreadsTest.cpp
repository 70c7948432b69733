#include "ProgressReporting/ProgressWorkThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace {

// Counts the works a thread has run: a thread of its own starts again at zero.
thread_local int progressWorkThreadsTestRuns = 0;

TEST(ProgressWorkThreads, WorksOneAfterAnotherRunOnOneThread) {
  ProgressWorkThreads threads;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    int runs = 0;
    threads.start([&runs] { runs = ++progressWorkThreadsTestRuns; }).get();
    seen.push_back(runs);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(threads.threadCount(), 1u);
}

// A project left ends the waiting threads (a new thread takes a heap another ended one left),
// not a busy one; the next work gets a thread of its own, which starts counting again.
TEST(ProgressWorkThreads, EndingTheIdleThreadsLeavesTheBusyOnesAndTheNextWorkGetsANewOne) {
  ProgressWorkThreads threads;
  threads.start([] { ++progressWorkThreadsTestRuns; }).get();
  std::promise<void> gate;
  auto open = gate.get_future().share();
  std::promise<void> busyStarted;
  auto started = busyStarted.get_future();
  auto busy = threads.start([&] {
    busyStarted.set_value();
    open.wait();
  });
  started.wait();
  threads.start([] { ++progressWorkThreadsTestRuns; }).get();
  EXPECT_EQ(threads.threadCount(), 2u);
  threads.endIdleThreads();
  EXPECT_EQ(threads.threadCount(), 1u);
  gate.set_value();
  busy.get();
  threads.endIdleThreads();
  EXPECT_EQ(threads.threadCount(), 0u);
  int runs = 0;
  threads.start([&runs] { runs = ++progressWorkThreadsTestRuns; }).get();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(threads.threadCount(), 1u);
}

// A work that waits for a later one (a run inside another run's dialog) must not wait for its
// own thread: the later work gets another, and both threads are kept.
TEST(ProgressWorkThreads, AWorkStartedWhileAnotherRunsGetsAThreadOfItsOwn) {
  ProgressWorkThreads threads;
  std::promise<void> innerDone;
  auto inner = innerDone.get_future();
  std::promise<void> outerStarted;
  auto started = outerStarted.get_future();
  auto outer = threads.start([&] {
    outerStarted.set_value();
    inner.wait();
  });
  started.wait();
  threads.start([&] { innerDone.set_value(); }).get();
  outer.get();
  EXPECT_EQ(threads.threadCount(), 2u);
  // Both are free again: two more works in a row start no third one.
  threads.start([] {}).get();
  threads.start([] {}).get();
  EXPECT_EQ(threads.threadCount(), 2u);
}

// Notes, as the work's function object lets it go, whether the work's future was ready by then.
struct ProgressWorkThreadsTestHeld {
  ~ProgressWorkThreadsTestHeld() { *readyWhenGone = done->wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  const std::shared_future<void>* done = nullptr;
  bool* readyWhenGone = nullptr;
};

// The caller's objects that the work holds may go as soon as the caller hears it is over: the
// work's function object is gone before its future is ready.
TEST(ProgressWorkThreads, TheWorkHoldsNothingOnceItsFutureIsReady) {
  ProgressWorkThreads threads;
  std::shared_future<void> done;
  bool readyWhenGone = true;
  std::promise<void> gate;
  auto open = gate.get_future().share();
  auto held = std::make_shared<ProgressWorkThreadsTestHeld>();
  held->done = &done;
  held->readyWhenGone = &readyWhenGone;
  done = threads.start([held = std::move(held), open] { open.wait(); }).share();
  // The work returns only once its future is known here.
  gate.set_value();
  done.get();
  EXPECT_FALSE(readyWhenGone);
}

TEST(ProgressWorkThreads, EndingWaitsForTheWorksAlreadyStarted) {
  bool gatedRan = false;
  bool otherRan = false;
  {
    ProgressWorkThreads threads;
    std::promise<void> gate;
    auto open = gate.get_future().share();
    threads.start([open, &gatedRan] {
      open.wait();
      gatedRan = true;
    });
    threads.start([&otherRan] { otherRan = true; });
    gate.set_value();
  }
  EXPECT_TRUE(gatedRan);
  EXPECT_TRUE(otherRan);
}

}  // namespace
