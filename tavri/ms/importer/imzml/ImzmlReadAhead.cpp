#include "tavri/ms/importer/imzml/ImzmlReadAhead.h"

#include <algorithm>
#include <chrono>

#include "tavri/platform/ReadOnlyFile.h"

namespace tavri::ms::importer::imzml {

namespace {

// A batch's read: large enough that the disk streams, small enough that the batches read
// ahead stay a few tens of megabytes.
constexpr std::uint64_t kReadAheadBlockBytes = std::uint64_t{2} << 20;
constexpr std::uint64_t kReadAheadMostSpectra = 256;
// Batches each thread may have read ahead of the caller.
constexpr std::size_t kReadAheadBatchesPerThread = 2;
// The digest takes a block's bytes in pieces, so that the block it pins is soon free for a read
// again, and reads what no block holds in pieces of its own.
constexpr std::uint64_t kReadAheadDigestPieceBytes = std::uint64_t{256} << 10;
constexpr std::uint64_t kReadAheadDigestReadBytes = std::uint64_t{1} << 20;
// How often a caller waiting for the digest asks whether to give up.
constexpr std::chrono::milliseconds kReadAheadCancelPoll{50};

}  // namespace

ImzmlReadAhead::ImzmlReadAhead(const platform::ReadOnlyFile& file, std::uint64_t spectra, ExtentOf extentOf,
                               ReadInto readInto, unsigned threads, Digest digest)
    : file_(file),
      spectra_(spectra),
      extentOf_(std::move(extentOf)),
      readInto_(std::move(readInto)),
      threadCount_(std::max(1U, threads)),
      digest_(std::move(digest)),
      batches_(kReadAheadBatchesPerThread * threadCount_ + 2),
      blocks_(threadCount_ + (digest_ ? kHeldBlocks : 0)) {}

ImzmlReadAhead::~ImzmlReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  digestChanged_.notify_all();
  for (auto& thread : threads_) thread.join();
  if (digestThread_.joinable()) digestThread_.join();
}

bool ImzmlReadAhead::take(SpotId spot, bool withMzValues, ImportedSpectrum& into) {
  std::unique_lock<std::mutex> lock(mutex_);
  startDigest();
  if (!running_) {
    const bool inRow = lastDirect_ != UINT64_MAX && spot == lastDirect_ + 1 && withMzValues == lastWithMzValues_;
    lastDirect_ = spot;
    lastWithMzValues_ = withMzValues;
    // The caller's own reads move where the spectra read in order go next.
    digestChanged_.notify_all();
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
  digestChanged_.notify_all();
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
    Block* block = withBlock ? &takeBlock(begin, end) : nullptr;
    digestChanged_.notify_all();
    lock.unlock();
    const bool held = read(batch, block, begin, end);
    lock.lock();
    --reading_;
    if (block != nullptr) block->state = held && digest_ ? Block::State::Held : Block::State::Free;
    batch.ready = true;
    changed_.notify_all();
    digestChanged_.notify_all();
  }
}

ImzmlReadAhead::Block& ImzmlReadAhead::takeBlock(std::uint64_t begin, std::uint64_t end) {
  // A free block, or one whose bytes the digest has passed; else the oldest it has not come to.
  // There is always one: the other threads read into one block each, the digest pins at most
  // one, and there are kHeldBlocks more.
  Block* chosen = nullptr;
  for (auto& block : blocks_) {
    if (block.pinned || block.state == Block::State::Reading) continue;
    if (block.state == Block::State::Free || block.end <= digested_) {
      chosen = &block;
      break;
    }
    if (chosen == nullptr || block.begin < chosen->begin) chosen = &block;
  }
  chosen->state = Block::State::Reading;
  chosen->begin = begin;
  chosen->end = end;
  return *chosen;
}

bool ImzmlReadAhead::read(Batch& batch, Block* block, std::uint64_t begin, std::uint64_t end) const {
  if (batch.spectra.size() < batch.count) {
    batch.spectra.resize(batch.count);
    batch.failures.resize(batch.count);
  }
  const IbdBlock* bytes = nullptr;
  if (block != nullptr) {
    try {
      block->bytes.read(file_, begin, end);
      bytes = &block->bytes;
    } catch (...) {
      // Each array is read on its own then, and a failure is the one of its spectrum.
    }
  }
  for (std::uint64_t i = 0; i < batch.count; ++i) {
    try {
      readInto_(batch.first + i, withMzValues_, bytes, batch.spectra[i]);
    } catch (...) {
      batch.failures[i] = std::current_exception();
    }
  }
  return bytes != nullptr;
}

void ImzmlReadAhead::startDigest() {
  if (digest_ && !digestThread_.joinable() && !stop_) digestThread_ = std::thread([this] { digestFile(); });
}

std::uint64_t ImzmlReadAhead::readingFrontier() const {
  const SpotId next = running_ ? scheduled_ : lastDirect_ == UINT64_MAX ? 0 : lastDirect_ + 1;
  if (next >= spectra_) return file_.size();
  return std::min(extentOf_(next).begin, file_.size());
}

void ImzmlReadAhead::digestFile() {
  // Spectra that lie in file order, read in order, come to every byte after the frontier: the
  // digest waits for them there. Laid out otherwise, it reads on by itself.
  bool inFileOrder = true;
  for (SpotId spot = 1; spot < spectra_ && inFileOrder; ++spot) {
    inFileOrder = extentOf_(spot).begin >= extentOf_(spot - 1).begin;
  }
  std::vector<unsigned char> own;
  std::unique_lock<std::mutex> lock(mutex_);
  try {
    while (!stop_ && digested_ < file_.size()) {
      const std::uint64_t at = digested_;
      Block* holding = nullptr;
      bool coming = false;
      // The nearest block beyond at: the bytes up to it are read here.
      std::uint64_t upTo = file_.size();
      for (auto& block : blocks_) {
        if (block.state == Block::State::Free) continue;
        if (block.begin <= at && at < block.end) {
          if (block.state == Block::State::Held) holding = &block;
          coming = coming || block.state == Block::State::Reading;
        } else if (block.begin > at) {
          upTo = std::min(upTo, block.begin);
        }
      }
      if (holding != nullptr) {
        const std::uint64_t end = std::min(holding->end, at + kReadAheadDigestPieceBytes);
        const auto* bytes = reinterpret_cast<const unsigned char*>(holding->bytes.at(at));
        holding->pinned = true;
        lock.unlock();
        digest_(bytes, end - at);
        lock.lock();
        holding->pinned = false;
        if (end == holding->end) holding->state = Block::State::Free;
        digested_ = end;
        continue;
      }
      if (!finishing_) {
        const std::uint64_t frontier = inFileOrder ? readingFrontier() : file_.size();
        if (coming || at >= frontier) {
          digestChanged_.wait(lock);
          continue;
        }
        upTo = std::min(upTo, frontier);
      }
      const std::uint64_t end = std::min(upTo, at + kReadAheadDigestReadBytes);
      lock.unlock();
      own.resize(end - at);
      file_.readAt(at, end - at, own.data());
      digest_(own.data(), own.size());
      lock.lock();
      digested_ = end;
    }
  } catch (...) {
    if (!lock.owns_lock()) lock.lock();
    digestFailure_ = std::current_exception();
  }
  digestDone_ = digestFailure_ != nullptr || digested_ == file_.size();
  changed_.notify_all();
}

bool ImzmlReadAhead::finishDigest(const std::function<bool()>& cancelled) {
  std::unique_lock<std::mutex> lock(mutex_);
  startDigest();
  finishing_ = true;
  digestChanged_.notify_all();
  while (!digestDone_) {
    lock.unlock();
    if (cancelled()) return false;
    lock.lock();
    changed_.wait_for(lock, kReadAheadCancelPoll, [&] { return digestDone_; });
  }
  if (digestFailure_) std::rethrow_exception(digestFailure_);
  return true;
}

std::uint64_t ImzmlReadAhead::digestedBytes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return digested_;
}

}  // namespace tavri::ms::importer::imzml
