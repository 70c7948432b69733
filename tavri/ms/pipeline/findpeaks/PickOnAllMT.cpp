#include "tavri/ms/pipeline/findpeaks/PickOnAllMT.h"

#include <boost/lockfree/policies.hpp>
#include <boost/lockfree/stack.hpp>

#include <algorithm>
#include <atomic>
#include <boost/numeric/ublas/vector.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/findpeaks/PickOnAllMTWorker.h"

namespace tavri::ms::pipeline::findpeaks {

namespace {

using PickOnAllMTSpectrum = boost::numeric::ublas::vector<double>;

// A waiting thread spins a little, giving way to the others, then naps briefly between its
// checks, so that threads waiting for a slow read do not keep the cores busy.
void pickOnAllMTIdle(unsigned& rounds) {
  if (++rounds < 64) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

// One thread's way to the item's callback: its reports reach that callback one at a time, so
// callbacks that keep state between calls (the pipeline's step callback, recording ones)
// serve several threads. Each thread has its own, so that their error flags are not shared.
class PickOnAllMTCallback : public Callback {
public:
  PickOnAllMTCallback(Callback& parent, std::mutex& mutex) : parent_(parent), mutex_(mutex) {}

  bool progress(double percent) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return parent_.progress(percent);
  }
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    parent_.status(step, lastStepIndex, text);
  }
  void warning(const std::string& text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    parent_.warning(text);
  }
  void finished() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    parent_.finished();
  }
  bool isCancelled() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return parent_.isCancelled();
  }

protected:
  void onError(const std::string& text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    parent_.error(text);
  }

private:
  Callback& parent_;
  std::mutex& mutex_;
};

}  // namespace

// What the producer, the reporter and the workers of a run share. The entries are made once,
// with the item; a spectrum travels as a pointer to its entry from the free stack to the
// queued stack and back, so the entries bound the memory of the waiting spectra.
struct PickOnAllMT::Shared {
  using Stack = boost::lockfree::stack<PickOnAllMTSpectrum*, boost::lockfree::fixed_sized<true>>;

  Shared() : entries(kStackCapacity), queued(kStackCapacity), free(kStackCapacity) {
    for (PickOnAllMTSpectrum& entry : entries) {
      free.bounded_push(&entry);
    }
  }

  void start(Callback& runCallback) {
    PickOnAllMTSpectrum* entry = nullptr;
    // A cancelled run may have left spectra behind.
    while (queued.pop(entry)) {
      free.bounded_push(entry);
    }
    callback = &runCallback;
    stop = false;
    processed = 0;
    error.clear();
    producerRunning = 1;
    reporterRunning = true;
  }

  // True once the run is to end: cancelled, asked to stop through progress, or failed.
  bool shouldStop(Callback& threadCallback) {
    if (stop.load()) {
      return true;
    }
    if (threadCallback.isCancelled()) {
      stop = true;
      return true;
    }
    return false;
  }

  // Keeps the first failure and ends the run.
  void fail(const std::string& text) {
    {
      const std::lock_guard<std::mutex> lock(errorMutex);
      if (error.empty()) {
        error = text.empty() ? std::string("Unknown error while finding peaks") : text;
      }
    }
    stop = true;
  }

  std::vector<PickOnAllMTSpectrum> entries;
  Stack queued;
  Stack free;
  std::atomic<std::uint32_t> producerRunning{0};
  std::atomic<std::uint64_t> processed{0};
  std::atomic<bool> stop{false};
  Callback* callback = nullptr;
  std::mutex callbackMutex;
  // The reporter waits on it between its reports, so that it ends as soon as it is told.
  std::mutex reporterMutex;
  std::condition_variable reporterWake;
  bool reporterRunning = false;
  std::mutex errorMutex;
  std::string error;
};

PickOnAllMT::PickOnAllMT()
    : shared_(std::make_unique<Shared>()), hardwareConcurrency_([] { return std::thread::hardware_concurrency(); }) {
  registerInput(spectraInput_, 1, "SpectraIterator");
  registerInput(strideInput_, 1, "Stride");
  registerInput(selectionInput_, 1, "Algorithm");
}

PickOnAllMT::~PickOnAllMT() = default;

void PickOnAllMT::setHardwareConcurrency(std::function<unsigned()> hardwareConcurrency) {
  hardwareConcurrency_ = std::move(hardwareConcurrency);
}

void PickOnAllMT::execute(Callback& callback) {
  callback.status(0, 0, "Finding peaks");
  const std::unique_ptr<AbstractSpectraIterator>& received = *spectraInput_.get();
  TAVRI_ASSERT_NOT_NULL(received);
  const std::uint64_t stride = std::max<std::uint64_t>(1, *strideInput_.get());
  const std::shared_ptr<algorithms::IPeakSelection> selection = *selectionInput_.get();
  TAVRI_ASSERT_NOT_NULL(selection);
  if (received->count() == 0) {
    histogramOutput_.push(boost::numeric::ublas::vector<double>());
    callback.finished();
    return;
  }

  // The standard library may not know the count (0): then one hardware thread is assumed.
  const unsigned hardwareThreads = std::max(1U, hardwareConcurrency_());
  const unsigned numberOfWorker = hardwareThreads <= 2 ? 1U : hardwareThreads - 1U;
  TAVRI_ASSERT(numberOfWorker >= 1, "At least one worker need to be started. ");
  TAVRI_ASSERT(numberOfWorker <= hardwareThreads, "Too many workers.");
  const std::size_t bins = received->currentSpectrum().size();
  const std::unique_ptr<AbstractSpectraIterator> spectra = received->clone();
  const std::uint64_t count = received->count();
  const auto spectraToPick = static_cast<double>(count / stride + (count % stride == 0 ? 0 : 1));

  shared_->start(callback);
  std::vector<std::unique_ptr<PickOnAllMTCallback>> workerCallbacks;
  std::thread producer;
  std::thread reporter;
  try {
    producer = std::thread([this, &spectra, stride] { produce(*spectra, stride); });
    reporter = std::thread([this, spectraToPick] { report(spectraToPick); });
    for (unsigned i = 0; i < numberOfWorker; ++i) {
      workerCallbacks.push_back(std::make_unique<PickOnAllMTCallback>(callback, shared_->callbackMutex));
      workers_.push_back(std::make_shared<PickOnAllMTWorker>(selection, bins, *workerCallbacks.back()));
      threads_.emplace_back([this, worker = workers_.back(), workerCallback = workerCallbacks.back().get()] {
        work(*worker, *workerCallback);
      });
    }
  } catch (...) {
    shared_->stop = true;
    joinThreads(producer, reporter);
    throw;
  }
  joinThreads(producer, reporter);
  if (!shared_->error.empty()) {
    callback.error(shared_->error);
    return;
  }

  boost::numeric::ublas::vector<double> histogram(workers_.front()->getHistogram().size(), 0.0);
  for (const auto& worker : workers_) {
    histogram += worker->getHistogram();
  }
  histogramOutput_.push(histogram);
  callback.finished();
}

void PickOnAllMT::produce(AbstractSpectraIterator& spectra, std::uint64_t stride) {
  Shared& shared = *shared_;
  PickOnAllMTCallback callback(*shared.callback, shared.callbackMutex);
  try {
    std::uint64_t skip = 0;
    do {
      if (skip > 0) {
        --skip;
        continue;
      }
      skip = stride - 1;
      // Only the spectra taken are read: a lazy iterator skips the others.
      const PickOnAllMTSpectrum& spectrum = spectra.currentSpectrum();
      PickOnAllMTSpectrum* entry = nullptr;
      unsigned rounds = 0;
      while (!shared.free.pop(entry)) {
        if (shared.shouldStop(callback)) {
          return;
        }
        pickOnAllMTIdle(rounds);
      }
      try {
        *entry = spectrum;
      } catch (...) {
        shared.free.bounded_push(entry);
        throw;
      }
      shared.queued.bounded_push(entry);
    } while (spectra.next() && !shared.shouldStop(callback));
  } catch (const std::exception& e) {
    shared.fail(e.what());
  } catch (...) {
    shared.fail("");
  }
}

void PickOnAllMT::work(PickOnAllMTWorker& worker, Callback& callback) {
  Shared& shared = *shared_;
  try {
    unsigned rounds = 0;
    while (!shared.shouldStop(callback)) {
      // Read before the pop: once the producer has ended, an empty stack stays empty.
      const bool producerEnded = shared.producerRunning.load() == 0;
      PickOnAllMTSpectrum* entry = nullptr;
      if (shared.queued.pop(entry)) {
        rounds = 0;
        try {
          worker.process(*entry);
        } catch (...) {
          shared.free.bounded_push(entry);
          throw;
        }
        shared.free.bounded_push(entry);
        ++shared.processed;
      } else if (producerEnded) {
        return;
      } else {
        pickOnAllMTIdle(rounds);
      }
    }
  } catch (const std::exception& e) {
    shared.fail(e.what());
  } catch (...) {
    shared.fail("");
  }
}

void PickOnAllMT::report(double spectraToPick) {
  Shared& shared = *shared_;
  PickOnAllMTCallback callback(*shared.callback, shared.callbackMutex);
  try {
    std::unique_lock<std::mutex> lock(shared.reporterMutex);
    while (shared.reporterRunning) {
      lock.unlock();
      const double percent = 100.0 * static_cast<double>(shared.processed.load()) / spectraToPick;
      if (callback.progress(percent)) {
        shared.stop = true;
        return;
      }
      if (shared.shouldStop(callback)) {
        return;
      }
      lock.lock();
      shared.reporterWake.wait_for(lock, std::chrono::seconds(1), [&shared] { return !shared.reporterRunning; });
    }
  } catch (const std::exception& e) {
    shared.fail(e.what());
  } catch (...) {
    shared.fail("");
  }
}

void PickOnAllMT::joinThreads(std::thread& producer, std::thread& reporter) {
  if (producer.joinable()) {
    producer.join();
  }
  shared_->producerRunning = 0;
  for (std::thread& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  {
    const std::lock_guard<std::mutex> lock(shared_->reporterMutex);
    shared_->reporterRunning = false;
  }
  shared_->reporterWake.notify_all();
  if (reporter.joinable()) {
    reporter.join();
  }
}

}  // namespace tavri::ms::pipeline::findpeaks
