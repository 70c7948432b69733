#include "tavri/ms/storage/hdf5/JournaledFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "tavri/utils/Logger.h"

// The journal: a header (magic, the checkpoint's end of file, CRC-32), then records (offset,
// length, CRC-32 of both and of the old bytes, the old bytes), in native byte order: it lives
// beside its file on one machine. A record that does not read whole with its checksum ends
// the journal: the write it belongs to was never started, its record comes first.

namespace tavri::ms::storage::hdf5 {
namespace {

constexpr char kJournaledFileMagic[8] = {'T', 'V', 'L', 'U', 'N', 'D', 'O', '1'};
constexpr std::size_t kJournaledFileHeaderSize = sizeof(kJournaledFileMagic) + 8 + 4;
constexpr std::size_t kJournaledFileRecordHeaderSize = 8 + 8 + 4;

std::atomic<std::uint64_t> journaledFileWrites{0};
std::atomic<std::uint64_t> journaledFileKillAt{0};

const utils::Logger& journaledFileLogger() {
  static const utils::Logger logger("JournaledFile");
  return logger;
}

// Every change to either file passes here first, so the test hook can stop the process there.
void journaledFileCountWrite() {
  const std::uint64_t count = ++journaledFileWrites;
  if (count == journaledFileKillAt.load()) ::raise(SIGKILL);
}

[[noreturn]] void journaledFileFail(const std::string& what, const std::string& name) {
  const int error = errno;
  throw std::runtime_error(what + " " + name + ": " + std::generic_category().message(error));
}

std::uint32_t journaledFileChecksum(const unsigned char* bytes, std::size_t size, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(::crc32(crc, bytes, static_cast<uInt>(size)));
}

template <typename T>
void journaledFilePut(std::vector<unsigned char>& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof(value));
}

template <typename T>
T journaledFileGet(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// Reads up to size bytes at the offset; fewer only at the end of the file.
std::size_t journaledFileReadAt(int handle, std::uint64_t offset, std::size_t size, void* buffer,
                                const std::string& name) {
  auto* target = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t step = ::pread(handle, target + done, size - done, static_cast<off_t>(offset + done));
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) journaledFileFail("Cannot read", name);
    if (step == 0) break;
    done += static_cast<std::size_t>(step);
  }
  return done;
}

void journaledFileWriteAt(int handle, std::uint64_t offset, std::size_t size, const void* buffer,
                          const std::string& name) {
  const auto* source = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t step = ::pwrite(handle, source + done, size - done, static_cast<off_t>(offset + done));
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) journaledFileFail("Cannot write", name);
    done += static_cast<std::size_t>(step);
  }
}

// Calls back with every whole record of the journal, in order; answers the checkpoint's end of
// file, nothing when the header itself is torn (then nothing was changed after the checkpoint).
std::optional<std::uint64_t> journaledFileReadJournal(
    int journal, const std::string& name,
    const std::function<void(std::uint64_t offset, const std::vector<unsigned char>& bytes)>& each) {
  struct stat status {};
  if (::fstat(journal, &status) != 0) journaledFileFail("Cannot read", name);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  unsigned char header[kJournaledFileHeaderSize];
  if (journaledFileReadAt(journal, 0, sizeof(header), header, name) != sizeof(header) ||
      std::memcmp(header, kJournaledFileMagic, sizeof(kJournaledFileMagic)) != 0 ||
      journaledFileGet<std::uint32_t>(header + 16) != journaledFileChecksum(header, 16)) {
    return std::nullopt;
  }
  const auto end = journaledFileGet<std::uint64_t>(header + 8);
  std::uint64_t at = sizeof(header);
  std::vector<unsigned char> bytes;
  while (at + kJournaledFileRecordHeaderSize <= size) {
    unsigned char record[kJournaledFileRecordHeaderSize];
    if (journaledFileReadAt(journal, at, sizeof(record), record, name) != sizeof(record)) break;
    const auto offset = journaledFileGet<std::uint64_t>(record);
    const auto length = journaledFileGet<std::uint64_t>(record + 8);
    at += sizeof(record);
    if (length > size - at || offset > end || length > end - offset) break;
    bytes.resize(length);
    if (journaledFileReadAt(journal, at, length, bytes.data(), name) != length) break;
    const std::uint32_t crc = journaledFileChecksum(bytes.data(), length, journaledFileChecksum(record, 16));
    if (crc != journaledFileGet<std::uint32_t>(record + 16)) break;
    each(offset, bytes);
    at += length;
  }
  return end;
}

}  // namespace

JournaledFile::JournaledFile(const std::string& fileName, int openFlags) : fileName_(fileName) {
  handle_ = ::open(fileName.c_str(), openFlags | O_CLOEXEC, 0666);
  if (handle_ < 0) journaledFileFail("Cannot open", fileName);
  struct stat status {};
  if (::fstat(handle_, &status) != 0) {
    const int error = errno;
    ::close(handle_);
    errno = error;
    journaledFileFail("Cannot read the size of", fileName);
  }
  end_ = static_cast<std::uint64_t>(status.st_size);
  checkpointEnd_ = end_;
  if ((openFlags & O_ACCMODE) != O_RDONLY) return;
  // Read only: a journal left behind is read, not rolled back; the file shows its checkpoint.
  const std::string journalName = getJournalName(fileName);
  const int journal = ::open(journalName.c_str(), O_RDONLY | O_CLOEXEC);
  if (journal < 0) return;
  try {
    const auto end = journaledFileReadJournal(
        journal, journalName,
        [&](std::uint64_t offset, const std::vector<unsigned char>& bytes) { oldBytes_[offset] = bytes; });
    if (end) end_ = *end;
  } catch (...) {
    ::close(journal);
    ::close(handle_);
    throw;
  }
  ::close(journal);
}

JournaledFile::~JournaledFile() {
  if (journal_ >= 0) ::close(journal_);
  ::close(handle_);
}

void JournaledFile::read(std::uint64_t offset, std::uint64_t size, void* buffer) const {
  auto* target = static_cast<unsigned char*>(buffer);
  const std::uint64_t stored = offset < end_ ? std::min(size, end_ - offset) : 0;
  const std::size_t got = journaledFileReadAt(handle_, offset, stored, target, fileName_);
  std::fill(target + got, target + size, 0);
  if (oldBytes_.empty()) return;
  // The old bytes are disjoint ranges: start from the last one that begins at or before the offset.
  auto range = oldBytes_.upper_bound(offset);
  if (range != oldBytes_.begin()) --range;
  for (; range != oldBytes_.end() && range->first < offset + size; ++range) {
    const std::uint64_t from = std::max(offset, range->first);
    const std::uint64_t to = std::min(offset + size, range->first + range->second.size());
    if (from < to) std::memcpy(target + (from - offset), range->second.data() + (from - range->first), to - from);
  }
}

void JournaledFile::write(std::uint64_t offset, std::uint64_t size, const void* buffer) {
  clearUpTo(offset);
  save(offset, size);
  journaledFileCountWrite();
  journaledFileWriteAt(handle_, offset, size, buffer, fileName_);
  end_ = std::max(end_, offset + size);
}

// A cut below the checkpoint's end waits for the next checkpoint: until then those bytes stay
// in the file, so they need no copy in the journal (HDF5 cuts off what it freed at the end).
void JournaledFile::truncate(std::uint64_t size) {
  clearUpTo(size);
  save(end_, 0);  // the journal's header comes first
  const std::uint64_t stored = std::max(end_, checkpointEnd_);
  const std::uint64_t kept = std::max(size, checkpointEnd_);
  if (kept != stored) {
    journaledFileCountWrite();
    if (::ftruncate(handle_, static_cast<off_t>(kept)) != 0) journaledFileFail("Cannot truncate", fileName_);
  }
  end_ = size;
}

void JournaledFile::checkpoint() {
  if (journalSize_ > 0) {
    journaledFileCountWrite();
    if (::ftruncate(journal_, 0) != 0) journaledFileFail("Cannot empty the journal", getJournalName(fileName_));
  }
  journalSize_ = 0;
  saved_.clear();
  // The cut that waited: only past the new checkpoint, so a kill before it leaves bytes that
  // HDF5 does not address.
  if (end_ < checkpointEnd_) {
    journaledFileCountWrite();
    if (::ftruncate(handle_, static_cast<off_t>(end_)) != 0) journaledFileFail("Cannot truncate", fileName_);
  }
  checkpointEnd_ = end_;
}

// Bytes between the end and the offset read as zeros, as in a file that grows; those a waiting
// cut left in place are zeroed (and saved) first.
void JournaledFile::clearUpTo(std::uint64_t offset) {
  const std::uint64_t stop = std::min(offset, checkpointEnd_);
  if (end_ >= stop) return;
  const std::uint64_t start = end_;
  const std::vector<unsigned char> zeros(stop - start, 0);
  save(start, stop - start);
  journaledFileCountWrite();
  journaledFileWriteAt(handle_, start, zeros.size(), zeros.data(), fileName_);
}

void JournaledFile::save(std::uint64_t offset, std::uint64_t size) {
  const std::string journalName = getJournalName(fileName_);
  if (journalSize_ == 0) {
    if (journal_ < 0) {
      // Never over a journal left behind: that one must be rolled back first.
      journal_ = ::open(journalName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (journal_ < 0) journaledFileFail("Cannot create the journal", journalName);
    }
    std::vector<unsigned char> header(kJournaledFileHeaderSize);
    std::memcpy(header.data(), kJournaledFileMagic, sizeof(kJournaledFileMagic));
    journaledFilePut(header, 8, checkpointEnd_);
    journaledFilePut(header, 16, journaledFileChecksum(header.data(), 16));
    appendToJournal(header);
  }
  const std::uint64_t start = offset;
  const std::uint64_t stop = std::min(offset + size, checkpointEnd_);
  if (start >= stop) return;

  // The gaps between the ranges saved already.
  auto next = saved_.upper_bound(start);
  std::uint64_t cursor = start;
  if (next != saved_.begin()) cursor = std::max(cursor, std::prev(next)->second);
  while (cursor < stop) {
    const std::uint64_t gapEnd = next == saved_.end() ? stop : std::min(stop, next->first);
    if (gapEnd > cursor) {
      std::vector<unsigned char> record(kJournaledFileRecordHeaderSize + (gapEnd - cursor));
      // Below the checkpoint's end the file holds its bytes, a waiting cut too.
      const std::size_t got = journaledFileReadAt(handle_, cursor, gapEnd - cursor,
                                                  record.data() + kJournaledFileRecordHeaderSize, fileName_);
      std::fill(record.begin() + static_cast<std::ptrdiff_t>(kJournaledFileRecordHeaderSize + got), record.end(), 0);
      journaledFilePut(record, 0, cursor);
      journaledFilePut(record, 8, gapEnd - cursor);
      const std::uint32_t crc = journaledFileChecksum(record.data() + kJournaledFileRecordHeaderSize, gapEnd - cursor,
                                                      journaledFileChecksum(record.data(), 16));
      journaledFilePut(record, 16, crc);
      appendToJournal(record);
    }
    if (next == saved_.end()) break;
    cursor = std::max(cursor, next->second);
    ++next;
  }

  // One range for everything saved that touches [start, stop).
  std::uint64_t low = start;
  std::uint64_t high = stop;
  auto first = saved_.upper_bound(low);
  if (first != saved_.begin() && std::prev(first)->second >= low) --first;
  auto last = first;
  for (; last != saved_.end() && last->first <= high; ++last) {
    low = std::min(low, last->first);
    high = std::max(high, last->second);
  }
  saved_.erase(first, last);
  saved_[low] = high;
}

void JournaledFile::appendToJournal(const std::vector<unsigned char>& bytes) {
  journaledFileCountWrite();
  journaledFileWriteAt(journal_, journalSize_, bytes.size(), bytes.data(), getJournalName(fileName_));
  journalSize_ += bytes.size();
}

std::string JournaledFile::getJournalName(const std::string& fileName) { return fileName + ".journal"; }

void JournaledFile::rollBack(const std::string& fileName) {
  const std::string journalName = getJournalName(fileName);
  const int journal = ::open(journalName.c_str(), O_RDONLY | O_CLOEXEC);
  if (journal < 0) {
    if (errno == ENOENT) return;
    journaledFileFail("Cannot open the journal", journalName);
  }
  int file = -1;
  try {
    std::uint64_t restored = 0;
    const auto end = journaledFileReadJournal(
        journal, journalName, [&](std::uint64_t offset, const std::vector<unsigned char>& bytes) {
          if (file < 0) file = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
          if (file < 0) journaledFileFail("Cannot open", fileName);
          journaledFileWriteAt(file, offset, bytes.size(), bytes.data(), fileName);
          restored += bytes.size();
        });
    if (end) {
      if (file < 0) file = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
      if (file < 0) journaledFileFail("Cannot open", fileName);
      if (::ftruncate(file, static_cast<off_t>(*end)) != 0) journaledFileFail("Cannot truncate", fileName);
      // The restored file reaches the disk before the journal that could restore it again goes.
      if (::fsync(file) != 0) journaledFileFail("Cannot write", fileName);
      journaledFileLogger().warning() << "Restored " << fileName << " to its last saved state (" << restored
                                      << " bytes from " << journalName << ")";
    }
  } catch (...) {
    if (file >= 0) ::close(file);
    ::close(journal);
    throw;
  }
  if (file >= 0) ::close(file);
  ::close(journal);
  removeJournal(fileName);
}

void JournaledFile::removeJournal(const std::string& fileName) {
  const std::string journalName = getJournalName(fileName);
  if (::unlink(journalName.c_str()) != 0 && errno != ENOENT) journaledFileFail("Cannot remove", journalName);
}

void JournaledFile::killBeforeWrite(std::uint64_t count) {
  journaledFileWrites = 0;
  journaledFileKillAt = count;
}

std::uint64_t JournaledFile::getWriteCount() { return journaledFileWrites.load(); }

}  // namespace tavri::ms::storage::hdf5
