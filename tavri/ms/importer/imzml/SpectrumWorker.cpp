/*
 * Passes spectra from the reading thread to building threads and puts the records back in document
 * order. The reader writes elements into pending_, which it alone touches, and flush() queues it
 * as a numbered batch; run() takes batches, builds them without the lock and appends them by
 * number. The queue, built batches, spares, delivered count and refusal are shared under mutex_,
 * with changed_ signalling in both directions. Building threads append to the caller's list, so it
 * must be left alone until finish() returns.
 */
#include "tavri/ms/importer/imzml/SpectrumWorker.h"

#include <sched.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <string_view>
#include <utility>

#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

namespace {

// Spectra go over in batches, so the threads meet once per batch and not per spectrum; a few
// batches in flight for each thread keep the memory of a document of any size bounded.
constexpr std::size_t kSpectrumWorkerBatch = 512;
// With 4 threads the reader waits once 12 batches, at most 6144 spectra, are handed over but not
// yet delivered.
constexpr std::size_t kSpectrumWorkerBatchesInFlight = 3;

// Counts the cores this process may run on, not those of the machine; if the query fails, one
// thread is used.
std::size_t spectrumWorkerCores() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof(cores), &cores) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
}

}  // namespace

SpectrumWorker::SpectrumWorker(std::vector<Spectrum>& spectra)
    : SpectrumWorker(spectra, std::min(kMaxThreads, spectrumWorkerCores())) {}

SpectrumWorker::SpectrumWorker(std::vector<Spectrum>& spectra, std::size_t threads)
    : spectra_(spectra), threadCount_(std::max<std::size_t>(1, threads)) {}

// Ends the threads without building what is still queued. The lock is released before joining,
// because a thread needs it to wake and see stop_.
SpectrumWorker::~SpectrumWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

// A batch carries one groups pointer for all its spectra, so a change of groups hands over the
// spectra gathered so far.
void SpectrumWorker::beginSpectrum(const ReferenceableParamGroupList& groups) {
  if (pending_.groups != &groups && pending_.spectra > 0) flush();
  pending_.groups = &groups;
}

void SpectrumWorker::append(const char16_t* text) {
  std::size_t length = 0;
  char16_t units = 0;
  // Finds the length and tests for ASCII in one pass: a unit beyond ASCII leaves a high bit in the
  // result, as 0x6D | 0xB5 = 0xFD.
  for (; text[length] != 0; ++length) units |= text[length];
  if (units >= 0x80) {
    // Beyond ASCII the text is encoded as the parser's texts are everywhere.
    std::string utf8;
    appendXercesToUtf8(text, utf8);
    if (pending_.used + utf8.size() > pending_.text.size()) grow(utf8.size());
    std::memcpy(pending_.text.data() + pending_.used, utf8.data(), utf8.size());
    pending_.used += utf8.size();
    return;
  }
  // Markup and numbers are ASCII: the units are copied straight.
  if (pending_.used + length > pending_.text.size()) grow(length);
  char* const out = pending_.text.data() + pending_.used;
  for (std::size_t index = 0; index < length; ++index) out[index] = static_cast<char>(text[index]);
  pending_.used += length;
}

void SpectrumWorker::grow(std::size_t bytes) {
  auto& buffer = pending_.text;
  // Doubling keeps repeated growth cheap, and the last term covers a long text: size 4096 with
  // 4000 used and 5000 more needed gives 9000.
  buffer.resize(std::max({std::size_t{4096}, 2 * buffer.size(), pending_.used + bytes}));
}

void SpectrumWorker::closeElement() {
  put(kClose);
  // Only the end of the outermost element completes a spectrum, so a batch never splits one.
  if (--depth_ > 0) return;
  if (++pending_.spectra >= kSpectrumWorkerBatch) flush();
}

void SpectrumWorker::finish() {
  if (pending_.spectra > 0) flush();
  std::unique_lock<std::mutex> lock(mutex_);
  // A refusal in a later batch does not end the wait until the batches before it are delivered,
  // since one of them may still be refused.
  changed_.wait(lock, [this] { return refusalReady() || delivered_ == handedBatches_; });
  if (refusal_) std::rethrow_exception(refusal_);
}

void SpectrumWorker::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] {
    return refusalReady() || handedBatches_ - delivered_ < kSpectrumWorkerBatchesInFlight * threadCount_;
  });
  if (refusalReady()) std::rethrow_exception(refusal_);
  const auto* groups = pending_.groups;
  pending_.sequence = handedBatches_++;
  // After two full batches the third gets sequence 2 and first spectrum 1024.
  pending_.firstSpectrum = handedSpectra_;
  handedSpectra_ += pending_.spectra;
  queue_.push_back(std::move(pending_));
  pending_ = Batch();
  if (!spareBatches_.empty()) {
    pending_ = std::move(spareBatches_.back());
    spareBatches_.pop_back();
  }
  pending_.groups = groups;
  // Threads start one per batch up to the limit, so a document of one batch starts only one.
  if (threads_.size() < std::min<std::uint64_t>(threadCount_, handedBatches_)) threads_.emplace_back([this] { run(); });
  lock.unlock();
  changed_.notify_all();
}

void SpectrumWorker::recycle(Batch&& batch) {
  batch.used = 0;
  batch.spectra = 0;
  batch.built.clear();
  spareBatches_.push_back(std::move(batch));
}

void SpectrumWorker::run() {
  Builder builder;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    // A batch behind the refusal can no longer matter; one before it must still be built.
    if (refusal_ && batch.sequence > refusalSequence_) {
      recycle(std::move(batch));
      continue;
    }
    lock.unlock();
    std::exception_ptr refusal;
    try {
      build(builder, batch);
    } catch (...) {
      refusal = std::current_exception();
      // The tree of the refused spectrum goes; an earlier batch may still come.
      builder.open.clear();
      builder.spectrum.releaseChildren(builder.spareTags);
    }
    lock.lock();
    // The earliest batch wins: if 5 is refused and then 3, the refusal of 3 is kept.
    if (refusal && (!refusal_ || batch.sequence < refusalSequence_)) {
      refusal_ = refusal;
      refusalSequence_ = batch.sequence;
    }
    if (refusal_ && batch.sequence >= refusalSequence_) {
      recycle(std::move(batch));
    } else {
      const auto sequence = batch.sequence;
      // With delivered_ at 2, batches 3 and 4 wait here; when 2 is built, all three join and
      // delivered_ becomes 5.
      built_.emplace(sequence, std::move(batch));
    }
    // The batches next in order join the list.
    for (auto next = built_.begin(); next != built_.end() && next->first == delivered_; next = built_.begin()) {
      if (refusal_ && delivered_ >= refusalSequence_) break;
      auto& records = next->second.built;
      spectra_.insert(spectra_.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
      recycle(std::move(next->second));
      built_.erase(next);
      ++delivered_;
    }
    changed_.notify_all();
  }
}

void SpectrumWorker::build(Builder& builder, Batch& batch) const {
  const char* at = batch.text.data();
  const char* const end = at + batch.used;
  const auto nextText = [&at, end] {
    const auto* zero = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
    const std::string_view text(at, static_cast<std::size_t>(zero - at));
    at = zero + 1;
    return text;
  };
  auto& open = builder.open;
  auto& spareTags = builder.spareTags;
  batch.built.reserve(batch.spectra);
  while (at < end) {
    switch (*at++) {
      case kOpen: {
        ImzmlTag* tag = &builder.spectrum;
        if (!open.empty()) {
          ImzmlTag spare;
          if (!spareTags.empty()) {
            spare = std::move(spareTags.back());
            spareTags.pop_back();
          }
          tag = &open.back()->addChild(std::move(spare));
        }
        tag->reset(nextText());
        open.push_back(tag);
        break;
      }
      case kAttribute: {
        // Read in its own statement, as the evaluation order of function arguments is unspecified
        // and the key comes first in the stream.
        const auto key = nextText();
        open.back()->setAttribute(key, nextText());
        break;
      }
      default:
        open.pop_back();
        if (!open.empty()) break;
        try {
          batch.built.emplace_back(builder.spectrum, *batch.groups);
        } catch (const InvalidImzmlException& refused) {
          // The refused record was not added, so the size is its offset: 1024 plus 7 built names
          // spectrum 1031.
          throw InvalidImzmlException(describeSpectrum(batch.firstSpectrum + batch.built.size(),
                                                       builder.spectrum.attribute("id")) +
                                      ": " + refused.what());
        }
        builder.spectrum.releaseChildren(spareTags);
        break;
    }
  }
}

}  // namespace tavri::ms::importer::imzml
