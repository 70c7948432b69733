#include "tavri/ms/pipeline/ParallelSpectraParts.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/platform/SystemMemory.h"

namespace tavri::ms::pipeline {
namespace {

// Beyond this the parts mostly wait for the storage, which reads for one of them at a time.
constexpr std::size_t kParallelSpectraPartsMax = 8;

// What the parts' threads tell the running thread and what it tells them.
struct ParallelSpectraPartsShared {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t done = 0;
  std::size_t running = 0;
  bool stop = false;
  std::exception_ptr error;
};

class ParallelSpectraPartsProgress : public ParallelSpectraParts::Progress {
public:
  explicit ParallelSpectraPartsProgress(ParallelSpectraPartsShared& shared) : shared_(shared) {}
  bool add(std::size_t spectra) override {
    bool stop = false;
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.done += spectra;
      stop = shared_.stop;
    }
    shared_.changed.notify_one();
    return !stop;
  }

private:
  ParallelSpectraPartsShared& shared_;
};

void parallelSpectraPartsRun(const ParallelSpectraParts::Work& work, AbstractSpectraIterator& part, std::size_t first,
                             std::size_t end, ParallelSpectraPartsShared& shared) {
  try {
    ParallelSpectraPartsProgress progress(shared);
    work(part, first, end, progress);
  } catch (...) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.error) shared.error = std::current_exception();
    shared.stop = true;
  }
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    --shared.running;
  }
  shared.changed.notify_one();
}

// Stops and joins the parts' threads however the running thread leaves.
class ParallelSpectraPartsThreads {
public:
  ParallelSpectraPartsThreads(ParallelSpectraPartsShared& shared, std::size_t parts) : shared_(shared) {
    threads_.reserve(parts);
  }
  ~ParallelSpectraPartsThreads() {
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.stop = true;
    }
    for (std::thread& thread : threads_) thread.join();
  }
  ParallelSpectraPartsThreads(const ParallelSpectraPartsThreads&) = delete;
  ParallelSpectraPartsThreads& operator=(const ParallelSpectraPartsThreads&) = delete;

  // Runs the part on a thread of its own, or here when the system has no thread to give.
  void start(const ParallelSpectraParts::Work& work, AbstractSpectraIterator& part, std::size_t first,
             std::size_t end) {
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      ++shared_.running;
    }
    try {
      threads_.emplace_back(parallelSpectraPartsRun, std::cref(work), std::ref(part), first, end, std::ref(shared_));
    } catch (const std::system_error&) {
      parallelSpectraPartsRun(work, part, first, end, shared_);
    }
  }

private:
  ParallelSpectraPartsShared& shared_;
  std::vector<std::thread> threads_;
};

}  // namespace

ParallelSpectraParts::ParallelSpectraParts(const AbstractSpectraIterator& spectra, std::size_t count,
                                           std::size_t minimum)
    : count_(count) {
  const std::size_t parts = std::min({static_cast<std::size_t>(platform::getUsableCoreCount()),
                                      kParallelSpectraPartsMax, count / std::max<std::size_t>(minimum, 1)});
  if (parts < 2) return;
  for (std::size_t part = 0; part < parts; ++part) {
    parts_.push_back(spectra.cloneAt(part * count / parts));
    if (!parts_.back()) {
      parts_.clear();
      return;
    }
  }
}

ParallelSpectraParts::~ParallelSpectraParts() = default;

bool ParallelSpectraParts::run(const Work& work, Callback& callback) {
  // The reports of one thread going through the sequence: one for each 16 spectra, 16 j × 100 ÷
  // count, each given once that many spectra are done, and all of them before the end.
  const std::size_t reports = (count_ + 15) / 16;
  const auto report = [&](std::size_t j) {
    return callback.progress(static_cast<double>(16 * j) * 100.0 / static_cast<double>(count_));
  };
  if (report(0)) return false;
  std::size_t next = 1;
  ParallelSpectraPartsShared shared;
  ParallelSpectraPartsThreads threads(shared, parts_.size());
  for (std::size_t part = 0; part < parts_.size(); ++part) {
    threads.start(work, *parts_[part], part * count_ / parts_.size(), (part + 1) * count_ / parts_.size());
  }
  std::unique_lock<std::mutex> lock(shared.mutex);
  while (true) {
    shared.changed.wait(
        lock, [&] { return shared.running == 0 || shared.error || (next < reports && shared.done >= 16 * next); });
    if (shared.error) std::rethrow_exception(shared.error);  // the other parts are stopped on the way out
    const bool finished = shared.running == 0;
    const std::size_t due = finished ? reports : std::min(reports, shared.done / 16 + 1);
    lock.unlock();
    for (; next < due; ++next) {
      if (report(next)) return false;
    }
    if (finished) return true;
    lock.lock();
  }
}

}  // namespace tavri::ms::pipeline
