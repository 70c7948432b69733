#include "tavri/utils/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavri::utils {

namespace {

// Set on the helpers' threads: a part that splits its own work runs it all where it is, as a
// helper waiting for the helpers could wait for itself.
thread_local bool parallelPartsOnHelper = false;

// A thread kept for the parts of later calls: starting three threads took about 0.13 ms, more
// than a pass over 10^6 values gains by them.
class ParallelPartsHelper {
public:
  ParallelPartsHelper() : thread_([this] { loop(); }) {}
  ~ParallelPartsHelper() {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  ParallelPartsHelper(const ParallelPartsHelper&) = delete;
  ParallelPartsHelper& operator=(const ParallelPartsHelper&) = delete;

  void post(std::function<void()> task) {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

private:
  void loop() {
    parallelPartsOnHelper = true;
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest exists
};

// Helper k runs part k + 1 of every call, so that each part has a thread of its own.
class ParallelPartsHelpers {
public:
  // The helpers for parts 1 to parts - 1, made as needed; fewer when no more threads are to be had.
  std::vector<ParallelPartsHelper*> take(std::size_t parts) {
    const std::lock_guard<std::mutex> guard(mutex_);
    while (helpers_.size() + 1 < parts) {
      try {
        helpers_.push_back(std::make_unique<ParallelPartsHelper>());
      } catch (const std::system_error&) {
        break;
      }
    }
    std::vector<ParallelPartsHelper*> taken;
    for (std::size_t k = 0; k + 1 < parts && k < helpers_.size(); ++k) taken.push_back(helpers_[k].get());
    return taken;
  }

private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<ParallelPartsHelper>> helpers_;
};

ParallelPartsHelpers& parallelPartsHelpers() {
  static ParallelPartsHelpers helpers;
  return helpers;
}

}  // namespace

std::size_t partCountFor(std::size_t count, std::size_t partSize, std::size_t maxParts) {
  const std::size_t parts = partSize == 0 ? maxParts : count / partSize;
  return std::max<std::size_t>(1, std::min(parts, maxParts));
}

std::size_t streamingPartCount(std::size_t count) { return partCountFor(count, std::size_t{1} << 16, 4); }

namespace {

using ParallelPartsWork = std::function<void(std::size_t part, std::size_t begin, std::size_t end)>;

// Part part of parts of share values each (the last one to count), its exception kept in failure.
void parallelPartsRun(const ParallelPartsWork& work, std::size_t count, std::size_t parts, std::size_t share,
                      std::size_t part, std::exception_ptr& failure) {
  const std::size_t begin = std::min(count, part * share);
  const std::size_t end = part + 1 == parts ? count : std::min(count, begin + share);
  try {
    work(part, begin, end);
  } catch (...) {
    failure = std::current_exception();
  }
}

// What the threads of a call share with a part-taking call. Held by the helpers' tasks too: a
// helper that comes to its task after the call has returned finds no part left and touches
// nothing of the caller's.
struct ParallelPartsShared {
  ParallelPartsShared(const ParallelPartsWork& work, std::size_t count, std::size_t parts, std::size_t share)
      : work(work), count(count), parts(parts), share(share), failures(parts) {}

  // Runs the parts not yet taken, one at a time; returns when none is left.
  void takeParts() {
    for (std::size_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) run(part);
  }

  void run(std::size_t part) {
    parallelPartsRun(work, count, parts, share, part, failures[part]);
    const std::lock_guard<std::mutex> guard(mutex);
    if (++done == parts) finished.notify_one();
  }

  const ParallelPartsWork& work;
  const std::size_t count;
  const std::size_t parts;
  const std::size_t share;
  std::vector<std::exception_ptr> failures;
  std::atomic<std::size_t> next{1};  // part 0 is the caller's
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;
};

void forEachPartFirstFree(std::size_t count, std::size_t parts, std::size_t share,
                          const std::vector<ParallelPartsHelper*>& helpers, const ParallelPartsWork& work) {
  const auto shared = std::make_shared<ParallelPartsShared>(work, count, parts, share);
  for (ParallelPartsHelper* helper : helpers) helper->post([shared] { shared->takeParts(); });
  shared->run(0);
  shared->takeParts();
  {
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == parts; });
  }
  for (const auto& failure : shared->failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace

void forEachPart(std::size_t count, std::size_t parts, std::size_t alignment,
                 const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work,
                 PartThreads threads) {
  parts = std::max<std::size_t>(parts, 1);
  alignment = std::max<std::size_t>(alignment, 1);
  // The share rounded up to the alignment: only the last part may hold fewer values.
  std::size_t share = (count + parts - 1) / parts;
  share = (share + alignment - 1) / alignment * alignment;
  const std::vector<ParallelPartsHelper*> helpers =
      parts > 1 && !parallelPartsOnHelper ? parallelPartsHelpers().take(parts) : std::vector<ParallelPartsHelper*>();
  if (threads == PartThreads::firstFree) return forEachPartFirstFree(count, parts, share, helpers, work);
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](std::size_t part) { parallelPartsRun(work, count, parts, share, part, failures[part]); };
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = helpers.size();
  for (std::size_t k = 0; k < helpers.size(); ++k) {
    helpers[k]->post([&, part = k + 1] {
      run(part);
      const std::lock_guard<std::mutex> guard(mutex);
      if (--running == 0) finished.notify_one();
    });
  }
  run(0);
  // Parts without a helper run here.
  for (std::size_t part = helpers.size() + 1; part < parts; ++part) run(part);
  {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return running == 0; });
  }
  for (const auto& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace tavri::utils
