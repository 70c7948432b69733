#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlTag.h"
#include "tavri/ms/importer/imzml/Spectrum.h"

namespace tavri::ms::importer::imzml {

class ReferenceableParamGroupList;

/// Turns spectrum elements into records on threads of their own while the document is still
/// being read, in document order, into the given list. The reader hands over each element as
/// one stream of UTF-8 text, which is cheap to write and to pass on: a kind byte, then the
/// name, key and value texts, each ended by a zero byte (no XML text holds U+0000). The threads
/// take batches of spectra in turn, make the element trees and records from them, and the
/// batches join the list in the order they were handed over. The first refusal in document
/// order ends the work; it is thrown to the reader at its next hand-over or at finish() once
/// every spectrum before it is a record, so the refusal of an earlier spectrum comes before a
/// later one and before any later fault of the document.
class SpectrumWorker {
public:
  /// Records are appended to spectra, which outlives the worker. Builds on as many threads as
  /// the process has cores, at most kMaxThreads.
  explicit SpectrumWorker(std::vector<Spectrum>& spectra);
  SpectrumWorker(std::vector<Spectrum>& spectra, std::size_t threads);
  ~SpectrumWorker();
  SpectrumWorker(const SpectrumWorker&) = delete;
  SpectrumWorker& operator=(const SpectrumWorker&) = delete;

  static constexpr std::size_t kMaxThreads = 4;

  /// A spectrum element begins, read against these groups, which stay unchanged until finish().
  void beginSpectrum(const ReferenceableParamGroupList& groups);
  /// An element of the spectrum opens (the spectrum element first), its attributes follow.
  /// Texts are the parser's UTF-16.
  void openElement(const char16_t* name) {
    put(kOpen);
    append(name);
    put('\0');
    ++depth_;
  }
  void attribute(const char16_t* key, const char16_t* value) {
    put(kAttribute);
    append(key);
    put('\0');
    append(value);
    put('\0');
  }
  /// The same for UTF-8 texts.
  void openElement(std::string_view name) {
    put(kOpen);
    append(name);
    put('\0');
    ++depth_;
  }
  void attribute(std::string_view key, std::string_view value) {
    put(kAttribute);
    append(key);
    put('\0');
    append(value);
    put('\0');
  }
  /// The innermost open element closes; at the end of the spectrum element the spectrum is
  /// handed over. Throws the refusal of an earlier spectrum.
  void closeElement();
  /// Returns when every spectrum handed over is a record; throws the first refusal.
  void finish();

private:
  static constexpr char kOpen = 'O';
  static constexpr char kAttribute = 'A';
  static constexpr char kClose = 'C';
  struct Batch {
    // Kept at its full size; the first `used` characters are written.
    std::string text;
    std::size_t used = 0;
    std::size_t spectra = 0;
    const ReferenceableParamGroupList* groups = nullptr;
    // Its place among the batches and the index of its first spectrum in the list.
    std::uint64_t sequence = 0;
    std::uint64_t firstSpectrum = 0;
    std::vector<Spectrum> built;
  };
  /// A building thread's own: the element tree of the spectrum being built and the tags it
  /// reuses.
  struct Builder {
    ImzmlTag spectrum;
    std::vector<ImzmlTag*> open;
    std::vector<ImzmlTag> spareTags;
  };

  void append(const char16_t* text);
  void append(std::string_view text) {
    if (pending_.used + text.size() > pending_.text.size()) grow(text.size());
    std::memcpy(pending_.text.data() + pending_.used, text.data(), text.size());
    pending_.used += text.size();
  }
  void put(char c) {
    if (pending_.used == pending_.text.size()) grow(1);
    pending_.text[pending_.used++] = c;
  }
  void grow(std::size_t bytes);
  void flush();
  void run();
  void build(Builder& builder, Batch& batch) const;
  /// Under the lock: every batch before the first refusal has joined the list.
  bool refusalReady() const { return refusal_ && delivered_ == refusalSequence_; }
  /// Under the lock: the batch back to the spares, emptied.
  void recycle(Batch&& batch);

  std::vector<Spectrum>& spectra_;
  const std::size_t threadCount_;
  Batch pending_;
  std::size_t depth_ = 0;
  // The reader's: batches and spectra handed over so far.
  std::uint64_t handedBatches_ = 0;
  std::uint64_t handedSpectra_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> queue_;
  // Built before an earlier batch, waiting for it.
  std::map<std::uint64_t, Batch> built_;
  std::uint64_t delivered_ = 0;
  std::vector<Batch> spareBatches_;
  bool stop_ = false;
  std::exception_ptr refusal_;
  std::uint64_t refusalSequence_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace tavri::ms::importer::imzml
