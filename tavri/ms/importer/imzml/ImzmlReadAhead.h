#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/imzml/IbdBlock.h"

namespace tavri::platform {
class ReadOnlyFile;
}

namespace tavri::ms::importer::imzml {

/// Reads spectra ahead of a caller that takes them one after another, on threads of its own:
/// batches of consecutive spectra, the bytes of a batch whose arrays lie close together in one
/// read of the binary file. Each spectrum is read by the same function as a direct read, so it
/// holds the same values and a failure is the same exception, thrown when that spectrum is
/// taken. The threads start at the second of two reads in a row; a read backwards, or with the
/// other choice of m/z values, is left to the caller, one far ahead starts over from there.
class ImzmlReadAhead {
public:
  /// Bytes [first, second) of the file holding every array of the spectrum, and how many of
  /// them the arrays use.
  struct Extent {
    std::uint64_t begin;
    std::uint64_t end;
    std::uint64_t used;
  };
  using ExtentOf = std::function<Extent(SpotId)>;
  /// Reads a spectrum as a direct read does, taking its arrays from the block where it holds them.
  using ReadInto = std::function<void(SpotId, bool withMzValues, const IbdBlock*, ImportedSpectrum&)>;

  ImzmlReadAhead(const platform::ReadOnlyFile& file, std::uint64_t spectra, ExtentOf extentOf, ReadInto readInto,
                 unsigned threads);
  ~ImzmlReadAhead();
  ImzmlReadAhead(const ImzmlReadAhead&) = delete;
  ImzmlReadAhead& operator=(const ImzmlReadAhead&) = delete;

  /// The spectrum, swapped into into (whose memory the read-ahead reuses), when it is read
  /// ahead; false when the caller reads it itself. Throws what reading it threw. Safe from
  /// several threads.
  bool take(SpotId spot, bool withMzValues, ImportedSpectrum& into);

private:
  struct Batch {
    SpotId first = 0;
    std::uint64_t count = 0;
    bool ready = false;
    std::vector<ImportedSpectrum> spectra;
    std::vector<std::exception_ptr> failures;
    IbdBlock block;
  };

  void run();
  /// The spectra of the next batch from scheduled_ on, and whether one read of the block fits them.
  std::pair<std::uint64_t, bool> nextBatch(std::uint64_t& begin, std::uint64_t& end) const;
  void read(Batch& batch, bool withBlock, std::uint64_t begin, std::uint64_t end) const;
  /// Drops what was read and reads on from spot; the lock is held.
  void restartAt(SpotId spot, std::unique_lock<std::mutex>& lock);
  Batch& batchOf(std::uint64_t number) { return batches_[number % batches_.size()]; }

  const platform::ReadOnlyFile& file_;
  const std::uint64_t spectra_;
  const ExtentOf extentOf_;
  const ReadInto readInto_;
  const unsigned threadCount_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch> batches_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
  bool running_ = false;
  bool withMzValues_ = false;
  /// The spot read last by the caller itself, and with which choice.
  std::uint64_t lastDirect_ = UINT64_MAX;
  bool lastWithMzValues_ = false;
  /// Batches are numbered as scheduled; the caller takes them in that order.
  std::uint64_t scheduledBatches_ = 0;
  std::uint64_t takenBatches_ = 0;
  /// The first spot not scheduled yet, and the spot the caller takes next.
  SpotId scheduled_ = 0;
  SpotId next_ = 0;
  unsigned reading_ = 0;
};

}  // namespace tavri::ms::importer::imzml
