#include "ProgressReporting/ProgressWorkThreads.h"

#include <algorithm>
#include <utility>

ProgressWorkThreads::~ProgressWorkThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

ProgressWorkThreads& ProgressWorkThreads::shared() {
  // Never destroyed: a thread ending during the program's exit would run its thread-local
  // clean-up after the libraries it used (HDF5's error stacks) have shut down.
  static ProgressWorkThreads* const threads = new ProgressWorkThreads;
  return *threads;
}

std::future<void> ProgressWorkThreads::start(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(Job{std::move(work), std::promise<void>()});
  std::future<void> done = jobs_.back().done.get_future();
  if (free_ > 0) {
    --free_;
    wake_.notify_one();
  } else {
    threads_.emplace_back([this] { serve(); });
  }
  return done;
}

void ProgressWorkThreads::endIdleThreads() {
  std::unique_lock<std::mutex> lock(mutex_);
  toEnd_ += free_;
  free_ = 0;
  wake_.notify_all();
  endedChanged_.wait(lock, [this] { return toEnd_ == 0; });
  for (const std::thread::id id : ended_) {
    const auto thread =
        std::find_if(threads_.begin(), threads_.end(), [id](const std::thread& t) { return t.get_id() == id; });
    thread->join();
    threads_.erase(thread);
  }
  ended_.clear();
}

std::size_t ProgressWorkThreads::threadCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

void ProgressWorkThreads::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !jobs_.empty() || toEnd_ > 0; });
    if (jobs_.empty()) {
      if (ending_) return;
      --toEnd_;
      ended_.push_back(std::this_thread::get_id());
      endedChanged_.notify_all();
      return;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job.work();
    // What the work holds goes before its caller hears that it is over.
    job.work = nullptr;
    // Free before the caller hears it: a work it starts next finds this thread.
    lock.lock();
    ++free_;
    lock.unlock();
    job.done.set_value();
    lock.lock();
  }
}
