#include "tavri/ms/importer/imzml/ImzmlReadAhead.h"

#include <algorithm>

#include "tavri/platform/ReadOnlyFile.h"

namespace tavri::ms::importer::imzml {

namespace {

// A batch's read: large enough that the disk streams, small enough that the batches read
// ahead stay a few tens of megabytes.
constexpr std::uint64_t kReadAheadBlockBytes = std::uint64_t{2} << 20;
constexpr std::uint64_t kReadAheadMostSpectra = 256;
// Batches each thread may have read ahead of the caller.
constexpr std::size_t kReadAheadBatchesPerThread = 2;

}  // namespace

ImzmlReadAhead::ImzmlReadAhead(const platform::ReadOnlyFile& file, std::uint64_t spectra, ExtentOf extentOf,
                               ReadInto readInto, unsigned threads)
    : file_(file),
      spectra_(spectra),
      extentOf_(std::move(extentOf)),
      readInto_(std::move(readInto)),
      threadCount_(std::max(1U, threads)),
      batches_(kReadAheadBatchesPerThread * threadCount_ + 2) {}

ImzmlReadAhead::~ImzmlReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

bool ImzmlReadAhead::take(SpotId spot, bool withMzValues, ImportedSpectrum& into) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_) {
    const bool inRow = lastDirect_ != UINT64_MAX && spot == lastDirect_ + 1 && withMzValues == lastWithMzValues_;
    lastDirect_ = spot;
    lastWithMzValues_ = withMzValues;
    if (!inRow || spot >= spectra_) return false;
    running_ = true;
    withMzValues_ = withMzValues;
    scheduled_ = next_ = spot;
    for (unsigned i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { run(); });
  }
  for (;;) {
    // Checked again after every wait: another caller may have gone past the spot or started over.
    if (withMzValues != withMzValues_ || spot < next_ || spot >= spectra_) return false;
    if (spot >= scheduled_ && spot > next_) {
      restartAt(spot, lock);
      continue;
    }
    Batch& batch = batchOf(takenBatches_);
    if (!batch.ready) {
      changed_.wait(lock);
      continue;
    }
    if (spot < batch.first + batch.count) {
      const std::uint64_t i = spot - batch.first;
      std::swap(into, batch.spectra[i]);
      const std::exception_ptr failure = std::move(batch.failures[i]);
      batch.failures[i] = nullptr;
      next_ = spot + 1;
      if (next_ == batch.first + batch.count) {
        batch.ready = false;
        ++takenBatches_;
        lock.unlock();
        changed_.notify_all();
      }
      if (failure) std::rethrow_exception(failure);
      return true;
    }
    // Passed over: the caller skips its spectra.
    next_ = batch.first + batch.count;
    batch.ready = false;
    ++takenBatches_;
    changed_.notify_all();
  }
}

void ImzmlReadAhead::restartAt(SpotId spot, std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return reading_ == 0; });
  for (auto& batch : batches_) batch.ready = false;
  takenBatches_ = scheduledBatches_;
  scheduled_ = next_ = spot;
  changed_.notify_all();
}

std::pair<std::uint64_t, bool> ImzmlReadAhead::nextBatch(std::uint64_t& begin, std::uint64_t& end) const {
  std::uint64_t count = 0;
  std::uint64_t used = 0;
  while (scheduled_ + count < spectra_ && count < kReadAheadMostSpectra) {
    const Extent extent = extentOf_(scheduled_ + count);
    const std::uint64_t newBegin = count == 0 ? extent.begin : std::min(begin, extent.begin);
    const std::uint64_t newEnd = count == 0 ? extent.end : std::max(end, extent.end);
    if (count > 0 && newEnd - newBegin > kReadAheadBlockBytes) break;
    begin = newBegin;
    end = newEnd;
    used += extent.used;
    ++count;
  }
  // One read where the arrays fill most of the stretch between them; a stretch mostly of other
  // bytes, or one past the file's end (refused array by array), is read array by array.
  const std::uint64_t span = end - begin;
  const bool withBlock = end <= file_.size() && span <= 2 * kReadAheadBlockBytes && span <= 2 * used + 65536;
  return {count, withBlock};
}

void ImzmlReadAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return stop_ || (running_ && scheduled_ < spectra_ && scheduledBatches_ < takenBatches_ + batches_.size());
    });
    if (stop_) return;
    Batch& batch = batchOf(scheduledBatches_++);
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    const auto [count, withBlock] = nextBatch(begin, end);
    batch.first = scheduled_;
    batch.count = count;
    scheduled_ += count;
    ++reading_;
    lock.unlock();
    read(batch, withBlock, begin, end);
    lock.lock();
    --reading_;
    batch.ready = true;
    changed_.notify_all();
  }
}

void ImzmlReadAhead::read(Batch& batch, bool withBlock, std::uint64_t begin, std::uint64_t end) const {
  if (batch.spectra.size() < batch.count) {
    batch.spectra.resize(batch.count);
    batch.failures.resize(batch.count);
  }
  const IbdBlock* block = nullptr;
  if (withBlock) {
    try {
      batch.block.read(file_, begin, end);
      block = &batch.block;
    } catch (...) {
      // Each array is read on its own then, and a failure is the one of its spectrum.
    }
  }
  for (std::uint64_t i = 0; i < batch.count; ++i) {
    try {
      readInto_(batch.first + i, withMzValues_, block, batch.spectra[i]);
    } catch (...) {
      batch.failures[i] = std::current_exception();
    }
  }
}

}  // namespace tavri::ms::importer::imzml
