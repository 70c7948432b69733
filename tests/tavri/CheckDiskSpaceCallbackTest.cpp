#include "tavri/CheckDiskSpaceCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"

namespace tavri {
namespace {

using namespace std::chrono_literals;

// Waits as long as it takes, however busy the machine: a watcher that never gets there is
// caught by the test's time limit, not by a guess at how long a poll may take.
template <typename Condition>
void waitUntil(Condition condition) {
  while (!condition()) std::this_thread::sleep_for(1ms);
}

struct FakeVolume {
  std::atomic<std::uint64_t> free{1000};
  std::atomic<bool> unreachable{false};
  std::atomic<int> queries{0};
  CheckDiskSpaceCallback::FreeSpaceProvider provider() {
    return [this](const std::string&) -> std::uint64_t {
      ++queries;
      if (unreachable) throw std::runtime_error("device removed");
      return free;
    };
  }
};

TEST(CheckDiskSpaceCallback, CancelsWhileSpaceIsBelowTheMinimum) {
  FakeVolume volume;
  CheckDiskSpaceCallback callback("/tmp", 500, volume.provider(), 5ms);
  waitUntil([&] { return volume.queries > 0; });
  EXPECT_FALSE(callback.isCancelled());
  volume.free = 100;
  waitUntil([&] { return callback.isCancelled(); });
  EXPECT_TRUE(callback.progress(1));
  volume.free = 2000;
  waitUntil([&] { return !callback.isCancelled(); });  // freed space lets the operation go on
  EXPECT_EQ(callback.getLowestFreeSpace(), 100u);
  EXPECT_EQ(callback.getMinimumFreeSpace(), 500u);
}

TEST(CheckDiskSpaceCallback, UnreachableVolumeCountsAsFullAndTheWatcherSurvives) {
  FakeVolume volume;
  CheckDiskSpaceCallback callback("/tmp", 500, volume.provider(), 5ms);
  volume.unreachable = true;
  waitUntil([&] { return callback.isCancelled(); });
  volume.unreachable = false;
  waitUntil([&] { return !callback.isCancelled(); });
}

TEST(CheckDiskSpaceCallback, StopsWatchingWhenFinishedAndKeepsTheLastState) {
  FakeVolume volume;
  volume.free = 10;
  {
    CheckDiskSpaceCallback callback("/tmp", 500, volume.provider(), 5ms);
    waitUntil([&] { return callback.isCancelled(); });
    callback.finished();
    const int queries = volume.queries;
    volume.free = 5000;
    // A chance for a watcher still running to show itself; a correct one cannot fail here.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(volume.queries, queries);
    EXPECT_TRUE(callback.isCancelled());
    callback.error("later");  // a second stop does nothing
  }  // the destructor does not join twice
}

TEST(CheckDiskSpaceCallback, WatchesTheParentOfAPathThatDoesNotExistYet) {
  test::TempDir dir;
  CheckDiskSpaceCallback notYet(dir.file("new.tvl"), 1);
  EXPECT_EQ(notYet.getFolder(), dir.path().string());
  CheckDiskSpaceCallback folder(dir.path().string(), 1);
  EXPECT_EQ(folder.getFolder(), dir.path().string());
}

TEST(CheckDiskSpaceCallback, RealVolumeWithAnImpossibleMinimumCancels) {
  test::TempDir dir;
  CheckDiskSpaceCallback callback(dir.path().string(), UINT64_MAX);
  waitUntil([&] { return callback.isCancelled(); });
  EXPECT_GT(callback.getLowestFreeSpace(), 0u);
}

}  // namespace
}  // namespace tavri
