#include "tavri/ms/importer/imzml/SpectrumWorker.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

namespace {

// Spectra go over in batches, so the threads meet once per batch and not per spectrum; a few
// batches in flight keep the memory of a document of any size bounded.
constexpr std::size_t kSpectrumWorkerBatch = 128;
constexpr std::size_t kSpectrumWorkerBatchesInFlight = 4;

}  // namespace

SpectrumWorker::SpectrumWorker(std::vector<Spectrum>& spectra) : spectra_(spectra) {}

SpectrumWorker::~SpectrumWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SpectrumWorker::beginSpectrum(const ReferenceableParamGroupList& groups) {
  if (pending_.groups != &groups && pending_.spectra > 0) flush();
  pending_.groups = &groups;
}

void SpectrumWorker::append(const char16_t* text) {
  std::size_t length = 0;
  char16_t units = 0;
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
  buffer.resize(std::max({std::size_t{4096}, 2 * buffer.size(), pending_.used + bytes}));
}

void SpectrumWorker::closeElement() {
  put(kClose);
  if (--depth_ > 0) return;
  if (++pending_.spectra >= kSpectrumWorkerBatch) flush();
}

void SpectrumWorker::finish() {
  if (pending_.spectra > 0) flush();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return refusal_ || (queue_.empty() && !busy_); });
  if (refusal_) std::rethrow_exception(refusal_);
}

void SpectrumWorker::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return refusal_ || queue_.size() < kSpectrumWorkerBatchesInFlight; });
  if (refusal_) std::rethrow_exception(refusal_);
  const auto* groups = pending_.groups;
  queue_.push_back(std::move(pending_));
  pending_ = Batch();
  if (!spareBatches_.empty()) {
    pending_ = std::move(spareBatches_.back());
    spareBatches_.pop_back();
  }
  pending_.groups = groups;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  lock.unlock();
  changed_.notify_all();
}

void SpectrumWorker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::exception_ptr refusal;
    try {
      build(batch);
    } catch (...) {
      refusal = std::current_exception();
    }
    batch.used = 0;
    batch.spectra = 0;
    lock.lock();
    busy_ = false;
    spareBatches_.push_back(std::move(batch));
    if (refusal) {
      refusal_ = refusal;
      queue_.clear();
    }
    changed_.notify_all();
    if (refusal_) return;
  }
}

void SpectrumWorker::build(const Batch& batch) {
  const char* at = batch.text.data();
  const char* const end = at + batch.used;
  const auto nextText = [&at, end] {
    const auto* zero = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
    const std::string_view text(at, static_cast<std::size_t>(zero - at));
    at = zero + 1;
    return text;
  };
  while (at < end) {
    switch (*at++) {
      case kOpen: {
        ImzmlTag* tag = &spectrum_;
        if (!open_.empty()) {
          ImzmlTag spare;
          if (!spareTags_.empty()) {
            spare = std::move(spareTags_.back());
            spareTags_.pop_back();
          }
          tag = &open_.back()->addChild(std::move(spare));
        }
        tag->reset(nextText());
        open_.push_back(tag);
        break;
      }
      case kAttribute: {
        const auto key = nextText();
        open_.back()->setAttribute(key, nextText());
        break;
      }
      default:
        open_.pop_back();
        if (!open_.empty()) break;
        try {
          spectra_.emplace_back(spectrum_, *batch.groups);
        } catch (const InvalidImzmlException& refused) {
          throw InvalidImzmlException(describeSpectrum(spectra_.size(), spectrum_.attribute("id")) + ": " +
                                      refused.what());
        }
        spectrum_.releaseChildren(spareTags_);
        break;
    }
  }
}

}  // namespace tavri::ms::importer::imzml
