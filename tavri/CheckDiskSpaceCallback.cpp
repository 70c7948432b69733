/*
 * Measures free space on a background thread and turns the result into a cancel request. The
 * watcher thread stores its findings in atomics, which progress and isCancelled read without
 * waiting for a measurement. finished, an error and the destructor all end in stop, which wakes
 * the thread and joins it. After that the last findings stay readable.
 */
#include "tavri/CheckDiskSpaceCallback.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "tavri/platform/DiskSpace.h"

namespace tavri {

struct CheckDiskSpaceCallback::Watcher {
  std::string folder;
  std::atomic<std::uint64_t> minimum{0};
  // Starts at the largest value, so the first successful measurement replaces it.
  std::atomic<std::uint64_t> lowest{std::numeric_limits<std::uint64_t>::max()};
  std::atomic<int> tooLow{0};
  std::atomic<int> running{0};
  std::chrono::milliseconds pollInterval{1000};
  FreeSpaceProvider provider;
  // Wakes the sleeping watcher at once when it is stopped.
  std::mutex sleepMutex;
  std::condition_variable wake;
  std::thread thread;

  void run() {
    while (running.load()) {
      try {
        const std::uint64_t available = provider(folder);
        // Exactly the minimum is still enough: with a minimum of 1000, 1000 gives 0 and 999 gives
        // 1. The flag is set anew in each round, so it clears when space is freed.
        tooLow.store(available < minimum.load() ? 1 : 0);
        std::uint64_t seen = lowest.load();
        // A failed exchange reloads seen with the current value, so the loop ends once the minimum
        // is stored or is already as low.
        while (available < seen && !lowest.compare_exchange_weak(seen, available)) {
        }
      } catch (...) {
        // An unreachable volume (removed drive, lost share) counts as full: the operation
        // stops instead of writing on blindly, and the watcher keeps running.
        tooLow.store(1);
      }
      std::unique_lock<std::mutex> lock(sleepMutex);
      // The condition is checked before sleeping too, so a stop that came during the measurement
      // ends the wait at once.
      wake.wait_for(lock, pollInterval, [this] { return running.load() == 0; });
    }
  }
};

namespace {

std::string watchedFolderOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) absolute = fs::path(path);
  // For a file still to be written, such as "/data/out.bin", this gives "/data". It goes up one
  // level only and does not check that the parent exists.
  if (!fs::is_directory(absolute, error)) absolute = absolute.parent_path();
  return absolute.string();
}

std::uint64_t availableBytesOf(const std::string& folder) { return platform::queryDiskSpace(folder).available; }

}  // namespace

CheckDiskSpaceCallback::CheckDiskSpaceCallback(const std::string& path, std::uint64_t minimumFreeBytes)
    : CheckDiskSpaceCallback(path, minimumFreeBytes, &availableBytesOf, std::chrono::milliseconds(1000)) {}

CheckDiskSpaceCallback::CheckDiskSpaceCallback(const std::string& path, std::uint64_t minimumFreeBytes,
                                               FreeSpaceProvider provider, std::chrono::milliseconds pollInterval)
    : watcher_(std::make_unique<Watcher>()) {
  watcher_->folder = watchedFolderOf(path);
  watcher_->minimum.store(minimumFreeBytes);
  watcher_->pollInterval = pollInterval;
  watcher_->provider = std::move(provider);
  watcher_->running.store(1);
  // Started last: the thread reads folder, provider and interval without a lock, so they must be
  // set before and not changed after. The raw pointer stays valid because the destructor joins the
  // thread before the watcher is freed.
  watcher_->thread = std::thread([watcher = watcher_.get()] { watcher->run(); });
}

CheckDiskSpaceCallback::~CheckDiskSpaceCallback() { stop(); }

void CheckDiskSpaceCallback::stop() {
  // The exchange lets only the first call join; later ones, such as the destructor after finished,
  // do nothing.
  if (watcher_->running.exchange(0) == 1) {
    {
      // Held for a moment so that the notification cannot fall between the watcher's check of
      // running and its sleep, where it would be lost for a whole interval.
      std::lock_guard<std::mutex> lock(watcher_->sleepMutex);
    }
    watcher_->wake.notify_all();
    watcher_->thread.join();
  }
}

bool CheckDiskSpaceCallback::progress(double) { return isCancelled(); }

void CheckDiskSpaceCallback::status(std::uint64_t, std::uint64_t, const std::string&) {}

void CheckDiskSpaceCallback::warning(const std::string&) {}

void CheckDiskSpaceCallback::finished() { stop(); }

bool CheckDiskSpaceCallback::isCancelled() { return watcher_->tooLow.load() != 0; }

void CheckDiskSpaceCallback::onError(const std::string&) { stop(); }

std::uint64_t CheckDiskSpaceCallback::getMinimumFreeSpace() const { return watcher_->minimum.load(); }

std::uint64_t CheckDiskSpaceCallback::getLowestFreeSpace() const { return watcher_->lowest.load(); }

std::string CheckDiskSpaceCallback::getFolder() const { return watcher_->folder; }

}  // namespace tavri
