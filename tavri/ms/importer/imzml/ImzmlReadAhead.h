#pragma once

#include <condition_variable>
#include <cstddef>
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
///
/// With a digest, every byte of the file goes to it once, in file order, on a thread of its own
/// that starts with the first read: taken from the blocks the batches were read with, read
/// from the file where no block holds it (the UUID, an m/z array the spectra share, gaps, bytes
/// after the last array, spectra the caller read itself). Where the spectra lie in file order
/// it waits for the reads to come to its place rather than read ahead of them. Blocks wait for
/// the digest after their batch's read, a bounded number (kHeldBlocks); a read that finds none
/// free takes the oldest one the digest has not come to, whose bytes the digest then reads
/// from the file: a digest that falls behind never holds up a read.
class ImzmlReadAhead {
public:
  /// Blocks kept for the digest beyond one per thread.
  static constexpr std::size_t kHeldBlocks = 16;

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
  /// Takes the next count bytes of the file.
  using Digest = std::function<void(const unsigned char* bytes, std::size_t count)>;

  ImzmlReadAhead(const platform::ReadOnlyFile& file, std::uint64_t spectra, ExtentOf extentOf, ReadInto readInto,
                 unsigned threads, Digest digest = {});
  ~ImzmlReadAhead();
  ImzmlReadAhead(const ImzmlReadAhead&) = delete;
  ImzmlReadAhead& operator=(const ImzmlReadAhead&) = delete;

  /// The spectrum, swapped into into (whose memory the read-ahead reuses), when it is read
  /// ahead; false when the caller reads it itself. Throws what reading it threw. Safe from
  /// several threads.
  bool take(SpotId spot, bool withMzValues, ImportedSpectrum& into);

  /// Lets the digest read on by itself and waits until it has taken the whole file; false as
  /// soon as cancelled answers true (asked on the caller's thread every few milliseconds).
  /// Throws what reading the file for it threw (std::system_error, std::runtime_error).
  bool finishDigest(const std::function<bool()>& cancelled);
  /// How many bytes from the file's start the digest has taken.
  std::uint64_t digestedBytes() const;

private:
  struct Batch {
    SpotId first = 0;
    std::uint64_t count = 0;
    bool ready = false;
    std::vector<ImportedSpectrum> spectra;
    std::vector<std::exception_ptr> failures;
  };
  /// A batch's block while the batch is read from it (Reading), then the bytes [begin, end) of
  /// the file for the digest (Held) until it has taken them; Free otherwise.
  struct Block {
    enum class State { Free, Reading, Held };
    IbdBlock bytes;
    State state = State::Free;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    /// The digest takes bytes from it: no read takes it until then.
    bool pinned = false;
  };

  void run();
  /// The spectra of the next batch from scheduled_ on, and whether one read of the block fits them.
  std::pair<std::uint64_t, bool> nextBatch(std::uint64_t& begin, std::uint64_t& end) const;
  /// A block for a batch's read of [begin, end), Reading from now on; the lock is held.
  Block& takeBlock(std::uint64_t begin, std::uint64_t end);
  /// Whether the block holds [begin, end) afterwards.
  bool read(Batch& batch, Block* block, std::uint64_t begin, std::uint64_t end) const;
  /// Starts the digest's thread once; the lock is held.
  void startDigest();
  void digestFile();
  /// Where the next spectrum read in order begins, the end of the file when none follows; the
  /// lock is held.
  std::uint64_t readingFrontier() const;
  /// Drops what was read and reads on from spot; the lock is held.
  void restartAt(SpotId spot, std::unique_lock<std::mutex>& lock);
  Batch& batchOf(std::uint64_t number) { return batches_[number % batches_.size()]; }

  const platform::ReadOnlyFile& file_;
  const std::uint64_t spectra_;
  const ExtentOf extentOf_;
  const ReadInto readInto_;
  const unsigned threadCount_;
  const Digest digest_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  /// Wakes the digest's thread.
  std::condition_variable digestChanged_;
  std::vector<Batch> batches_;
  std::vector<Block> blocks_;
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

  std::thread digestThread_;
  /// Bytes [0, digested_) went to the digest.
  std::uint64_t digested_ = 0;
  /// The digest no longer waits for reads of spectra.
  bool finishing_ = false;
  bool digestDone_ = false;
  std::exception_ptr digestFailure_;
};

}  // namespace tavri::ms::importer::imzml
