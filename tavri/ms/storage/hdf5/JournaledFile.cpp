#include "tavri/ms/storage/hdf5/JournaledFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "tavri/ms/storage/hdf5/JournalFormat.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::storage::hdf5 {
namespace {

// The kernel copies a write into the page cache a page at a time at least: a probe within the
// first page the write touches sees either all old or all new bytes. A short one costs little.
constexpr std::uint64_t kJournaledFilePage = 4096;
// Kept blocks for small reads: 256 blocks of 16 KiB, at most 4 MiB per open file.
constexpr std::uint64_t kJournaledFileBlockSize = 16384;
constexpr std::size_t kJournaledFileBlockSlots = 256;
// Writes of at least this size go to disk behind the writer (see writeBehind), the pages of
// all but the latest that many leave the page cache. A group of several pieces (a block of ion
// images, scattered over the whole dataset) stays in the cache: its writeback is scattered, and
// a page two pieces share would be read back.
constexpr std::uint64_t kJournaledFileBehindBytes = std::uint64_t{1} << 18;
constexpr std::size_t kJournaledFileBehindWrites = 2;
constexpr std::uint64_t kJournaledFileSmallRead = 4096;
// A gathering group holds writes up to this size (metadata pieces), up to the limit in all.
constexpr std::uint64_t kJournaledFileGatherPiece = 65536;
constexpr std::uint64_t kJournaledFileGatherLimit = std::uint64_t{64} << 20;
// Held pieces this close together are written as one run, of up to the span.
constexpr std::uint64_t kJournaledFileGatherGap = 4096;
constexpr std::uint64_t kJournaledFileGatherSpan = std::uint64_t{1} << 20;

static_assert(std::is_same_v<JournalFormat::Stamp, std::array<unsigned char, 16>>, "the stamp JournaledFile keeps");

std::atomic<std::uint64_t> journaledFileWrites{0};
std::atomic<std::uint64_t> journaledFileKillAt{0};

const utils::Logger& journaledFileLogger() {
  static const utils::Logger logger("JournaledFile");
  return logger;
}

// Every change to either file passes here first, so the test hook can stop the process there.
std::atomic<std::uint64_t> journaledFileFailAt{0};
std::atomic<bool> journaledFileFailAfter{false};

void journaledFileCountWrite() {
  const std::uint64_t count = ++journaledFileWrites;
  if (count == journaledFileKillAt.load()) ::raise(SIGKILL);
  const std::uint64_t failAt = journaledFileFailAt.load();
  if (count == failAt || (failAt != 0 && count > failAt && journaledFileFailAfter.load())) {
    throw std::system_error(ENOSPC, std::generic_category(), "Cannot write");
  }
}

// Names tried in turn for a journal set aside: one set aside earlier is never written over.
constexpr int kJournaledFileStaleNames = 100;

std::mutex& journaledFileSetAsideMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, JournaledFile::SetAside>& journaledFileSetAsides() {
  static std::map<std::string, JournaledFile::SetAside> setAsides;
  return setAsides;
}

void journaledFileNoteSetAside(const std::string& fileName, const std::string& reason, const std::string& keptAs) {
  const std::lock_guard<std::mutex> guard(journaledFileSetAsideMutex());
  journaledFileSetAsides()[fileName] = JournaledFile::SetAside{reason, keptAs};
}

// Renames the journal to the first free one of its set-aside names; answers that name, or
// nothing with errno set.
std::string journaledFileMoveAside(const std::string& fileName) {
  const std::string journalName = JournaledFile::getJournalName(fileName);
  for (int n = 1; n <= kJournaledFileStaleNames; ++n) {
    const std::string staleName =
        JournaledFile::getStaleJournalName(fileName) + (n == 1 ? std::string() : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, journalName.c_str(), AT_FDCWD, staleName.c_str(), RENAME_NOREPLACE) == 0) return staleName;
    if (errno == EINVAL) {
      // A file system that cannot rename without replacing: nobody else touches these names
      // while we hold the file's lock.
      struct stat taken {};
      if (::lstat(staleName.c_str(), &taken) == 0) continue;
      if (::rename(journalName.c_str(), staleName.c_str()) == 0) return staleName;
    }
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// A journal that is not restored from is set aside, never removed: it may hold the last saved
// state of a file that is somewhere else now (moved without it, or put back later), and whoever
// looks for it finds it beside the file. When it must not stay (a writer could not start its
// own), failing to move it throws.
void journaledFileRetire(const std::string& fileName, const std::string& reason, bool mustGo) {
  const std::string journalName = JournaledFile::getJournalName(fileName);
  const std::string keptAs = journaledFileMoveAside(fileName);
  if (keptAs.empty()) {
    if (errno == ENOENT) return;
    if (mustGo) JournalFormat::fail("Cannot set aside", journalName);
    const std::string error = std::generic_category().message(errno);
    journaledFileLogger().warning() << "Did not restore " << fileName << " from " << journalName << ": " << reason
                                    << "; the journal stays where it is (" << error << ")";
    journaledFileNoteSetAside(fileName, reason, journalName);
    return;
  }
  journaledFileLogger().warning() << "Did not restore " << fileName << " from " << journalName << ": " << reason
                                  << "; kept the journal as " << keptAs;
  journaledFileNoteSetAside(fileName, reason, keptAs);
}

// -1 when there is no journal.
int journaledFileOpenJournal(const std::string& journalName, int flags) {
  const int journal = ::open(journalName.c_str(), flags | O_CLOEXEC);
  if (journal < 0 && errno != ENOENT) JournalFormat::fail("Cannot open the journal", journalName);
  return journal;
}

// Copies the parts of the disjoint ranges that fall into [offset, offset + size) over the target.
void journaledFileOverlay(const std::map<std::uint64_t, std::vector<unsigned char>>& ranges, std::uint64_t offset,
                          std::uint64_t size, unsigned char* target) {
  // Start from the last range that begins at or before the offset.
  auto range = ranges.upper_bound(offset);
  if (range != ranges.begin()) --range;
  for (; range != ranges.end() && range->first < offset + size; ++range) {
    const std::uint64_t from = std::max(offset, range->first);
    const std::uint64_t to = std::min(offset + size, range->first + range->second.size());
    if (from < to) std::memcpy(target + (from - offset), range->second.data() + (from - range->first), to - from);
  }
}

constexpr const char* kJournaledFileUnknown = "it is not a journal this program can read";
constexpr const char* kJournaledFileGone = "its file no longer exists";

}  // namespace

JournaledFile::JournaledFile(const std::string& fileName, int openFlags) : fileName_(fileName) {
  handle_ = ::open(fileName.c_str(), openFlags | O_CLOEXEC, 0666);
  if (handle_ < 0) JournalFormat::fail("Cannot open", fileName);
  struct stat status {};
  if (::fstat(handle_, &status) != 0) {
    const int error = errno;
    ::close(handle_);
    errno = error;
    JournalFormat::fail("Cannot read the size of", fileName);
  }
  end_ = static_cast<std::uint64_t>(status.st_size);
  readOnly_ = (openFlags & O_ACCMODE) == O_RDONLY;
  checkpointEnd_ = end_;
  diskSize_ = end_;
  zerosFrom_ = end_;
  try {
    stamp_ = JournalFormat::readStamp(handle_, fileName);
  } catch (...) {
    ::close(handle_);
    throw;
  }
  if ((openFlags & O_ACCMODE) != O_RDONLY) return;
  // Read only: a journal left behind is read, not rolled back; the file shows its checkpoint.
  const std::string journalName = getJournalName(fileName);
  const int journal = ::open(journalName.c_str(), O_RDONLY | O_CLOEXEC);
  if (journal < 0) return;
  try {
    const JournalFormat::Header header = JournalFormat::readHeader(journal, journalName);
    std::string foreign;
    if (header.kind == JournalFormat::Header::Kind::unknown) foreign = kJournaledFileUnknown;
    if (header.kind == JournalFormat::Header::Kind::known) {
      foreign = JournalFormat::mismatch(header, journal, journalName, handle_, fileName);
    }
    if (header.kind == JournalFormat::Header::Kind::known && foreign.empty()) {
      JournalFormat::readRecords(journal, journalName, header,
                                 [&](std::uint64_t offset, const std::vector<unsigned char>& bytes) {
                                   oldBytes_[offset] = bytes;
                                 });
      end_ = header.end;
    }
    ::close(journal);
    if (!foreign.empty()) journaledFileRetire(fileName, foreign, false);
  } catch (...) {
    ::close(journal);
    ::close(handle_);
    throw;
  }
}

JournaledFile::~JournaledFile() {
  if (header_ != nullptr) ::munmap(header_, JournalFormat::kHeaderSize);
  if (journal_ >= 0) ::close(journal_);
  ::close(handle_);
}

void JournaledFile::read(std::uint64_t offset, std::uint64_t size, void* buffer) const {
  auto* target = static_cast<unsigned char*>(buffer);
  const std::uint64_t stored = offset < end_ ? std::min(size, end_ - offset) : 0;
  const std::size_t got = stored <= kJournaledFileSmallRead
                              ? readThroughBlocks(offset, stored, target)
                              : JournalFormat::readAt(handle_, offset, stored, target, fileName_);
  std::fill(target + got, target + size, 0);
  journaledFileOverlay(gathered_, offset, size, target);
  journaledFileOverlay(oldBytes_, offset, size, target);
}

bool JournaledFile::readsAsStored(std::uint64_t offset, std::uint64_t size) const {
  return gathered_.empty() && oldBytes_.empty() && offset <= end_ && size <= end_ - offset &&
         offset + size <= diskSize_;
}

std::size_t JournaledFile::readThroughBlocks(std::uint64_t offset, std::size_t size, unsigned char* target) const {
  if (blocks_.empty()) blocks_.resize(kJournaledFileBlockSlots);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    const std::uint64_t number = at / kJournaledFileBlockSize;
    Block& block = blocks_[number % kJournaledFileBlockSlots];
    if (block.number != number) {
      block.bytes.resize(kJournaledFileBlockSize);
      block.number = UINT64_MAX;  // until read whole
      block.length = JournalFormat::readAt(handle_, number * kJournaledFileBlockSize, kJournaledFileBlockSize,
                                         block.bytes.data(), fileName_);
      block.number = number;
    }
    const std::uint64_t within = at - number * kJournaledFileBlockSize;
    if (within >= block.length) break;
    const std::size_t take = std::min<std::size_t>(size - done, block.length - within);
    std::memcpy(target + done, block.bytes.data() + within, take);
    done += take;
  }
  return done;
}

void JournaledFile::forgetBlocks(std::uint64_t offset, std::uint64_t size) {
  if (blocks_.empty() || size == 0) return;
  const std::uint64_t first = offset / kJournaledFileBlockSize;
  const std::uint64_t last = (offset + size - 1) / kJournaledFileBlockSize;
  if (last - first >= kJournaledFileBlockSlots) {
    for (auto& block : blocks_) block.number = UINT64_MAX;
    return;
  }
  for (std::uint64_t number = first; number <= last; ++number) {
    Block& block = blocks_[number % kJournaledFileBlockSlots];
    if (block.number == number) block.number = UINT64_MAX;
  }
}

void JournaledFile::requireWritable() const {
  if (readOnly_) throw std::runtime_error("Cannot write " + fileName_ + ": it is open for reading only");
}

void JournaledFile::write(std::uint64_t offset, std::uint64_t size, const void* buffer) {
  requireWritable();
  ++changes_;
  // Held unless bytes a waiting cut left before it must be zeroed first.
  if (gathering_ && size > 0 && size <= kJournaledFileGatherPiece && end_ >= std::min(offset, checkpointEnd_)) {
    gather(offset, size, buffer);
    end_ = std::max(end_, offset + size);
    if (gatheredBytes_ > kJournaledFileGatherLimit) writeGathered();
    return;
  }
  writeGathered();
  clearUpTo(offset);
  save(offset, size);
  writeFile(offset, size, buffer);
  end_ = std::max(end_, offset + size);
}

// A cut below the checkpoint's end waits for the next checkpoint: until then those bytes stay
// in the file, so they need no copy in the journal (HDF5 cuts off what it freed at the end).
void JournaledFile::truncate(std::uint64_t size) {
  ++changes_;
  // Read only, the file stays as it is: only the end the program sees moves.
  if (readOnly_) {
    end_ = size;
    return;
  }
  writeGathered();
  clearUpTo(size);
  save(end_, 0);  // the journal's header comes first
  const std::uint64_t stored = std::max(end_, checkpointEnd_);
  const std::uint64_t kept = std::max(size, checkpointEnd_);
  if (kept != stored) cutFile(kept);
  end_ = size;
}

// The kernel copies a buffered write into blocks that are allocated already at up to twice the
// speed of one into a hole (each of whose blocks it must reserve first).
void JournaledFile::reserve(std::uint64_t offset, std::uint64_t size) {
  if (size == 0 || readOnly_) return;
  writeGathered();
  save(end_, 0);  // the journal's header comes first
  closeGroupMark();
  markChanging(diskSize_, diskSize_, 0, nullptr, 0);
  journaledFileCountWrite();
  // A speed-up only: a file system without it, or a full disk, meets the writes as before.
  (void)::fallocate(handle_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(size));
  markChanged(0, 0, 0);
}

void JournaledFile::checkpoint() {
  // Nothing was changed, and the old bytes of a journal left behind stay what it reads.
  if (readOnly_) return;
  writeGathered();
  // The save is done; the journal that could undo it goes next.
  if (saveNumber_ != 0) {
    writeSaveMark(false);
    saveNumber_ = 0;
  }
  // The emptied journal has no marks to close: the next write marks anew.
  groupMarked_ = false;
  if (journalSize_ > 0) {
    journaledFileCountWrite();
    if (::ftruncate(journal_, 0) != 0) JournalFormat::fail("Cannot empty the journal", getJournalName(fileName_));
  }
  journalSize_ = 0;
  saved_.clear();
  touched_.clear();
  // The cut that waited: only past the new checkpoint, so a kill before it leaves bytes that
  // HDF5 does not address.
  if (end_ < checkpointEnd_) {
    journaledFileCountWrite();
    forgetBlocks(0, std::numeric_limits<std::uint64_t>::max());
    if (::ftruncate(handle_, static_cast<off_t>(end_)) != 0) JournalFormat::fail("Cannot truncate", fileName_);
    diskSize_ = end_;
  }
  checkpointEnd_ = end_;
  zerosFrom_ = std::max(checkpointEnd_, diskSize_);
}

void JournaledFile::finishSave() {
  if (readOnly_ || saveNumber_ == 0) return;
  writeGathered();
  writeSaveMark(false);
  saveNumber_ = 0;
}

void JournaledFile::stamp() {
  const JournalFormat::Stamp first = JournalFormat::newStamp();
  const JournalFormat::StampArea area = JournalFormat::encodeStamp(first);
  write(0, area.size(), area.data());
  stamp_ = first;
}

// Bytes between the end and the offset read as zeros, as in a file that grows; those a waiting
// cut left in place are zeroed (and saved) first.
void JournaledFile::clearUpTo(std::uint64_t offset) {
  const std::uint64_t stop = std::min(offset, checkpointEnd_);
  if (end_ >= stop) return;
  const std::uint64_t start = end_;
  const std::vector<unsigned char> zeros(stop - start, 0);
  save(start, stop - start);
  writeFile(start, zeros.size(), zeros.data());
}

void JournaledFile::writeFile(std::uint64_t offset, std::uint64_t size, const void* buffer) {
  const std::uint64_t probeEnd = std::min({offset + size, (offset / kJournaledFilePage + 1) * kJournaledFilePage,
                                           offset + JournalFormat::kProbeSize});
  const auto probeSize = static_cast<std::uint32_t>(probeEnd - offset);
  if (grouping_) return writeInGroup(offset, size, buffer, probeSize);
  const std::uint32_t probe = markChanging(diskSize_, std::max(diskSize_, offset + size), offset, buffer, probeSize);
  journaledFileCountWrite();
  // Forgotten first: a write that fails halfway leaves no kept block of the old bytes.
  forgetBlocks(offset, size);
  writeAt(offset, size, buffer);
  writeBehind(offset, size);
  touch(offset, size);
  markChanged(offset, probeSize, probe);
}

// A build writes the spectra once and reads them rarely: their pages go to disk while the next
// ones are filled and then leave the page cache, so the kernel hands out the same pages again
// (on a virtual machine a fresh page costs several times the copy into it) and dirty pages never
// pile up to the point where every write waits. Neither call changes what the file holds; both
// are hints a file system may ignore.
void JournaledFile::writeBehind(std::uint64_t offset, std::uint64_t size) {
  if (size < kJournaledFileBehindBytes) return;
  (void)::sync_file_range(handle_, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
  behind_.emplace_back(offset, size);
  if (behind_.size() <= kJournaledFileBehindWrites) return;
  const auto [oldest, bytes] = behind_.front();
  behind_.erase(behind_.begin());
  (void)::sync_file_range(handle_, static_cast<off_t>(oldest), static_cast<off_t>(bytes),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  (void)::posix_fadvise(handle_, static_cast<off_t>(oldest), static_cast<off_t>(bytes), POSIX_FADV_DONTNEED);
}

void JournaledFile::writeAlone(std::uint64_t offset, std::uint64_t size, const void* buffer) {
  closeGroupMark();
  const bool grouping = grouping_;
  grouping_ = false;
  try {
    save(offset, size);
    writeFile(offset, size, buffer);
  } catch (...) {
    grouping_ = grouping;
    throw;
  }
  grouping_ = grouping;
  end_ = std::max(end_, offset + size);
}

void JournaledFile::writeSaveMark(bool underWay) {
  const JournalFormat::SaveMarkBytes bytes = JournalFormat::encodeSaveMark({saveNumber_, underWay});
  writeAlone(JournalFormat::kSaveMarkOffset, bytes.size(), bytes.data());
}

void JournaledFile::cutFile(std::uint64_t size) {
  closeGroupMark();
  markChanging(std::min(diskSize_, size), std::max(diskSize_, size), 0, nullptr, 0);
  journaledFileCountWrite();
  forgetBlocks(0, std::numeric_limits<std::uint64_t>::max());
  if (::ftruncate(handle_, static_cast<off_t>(size)) != 0) JournalFormat::fail("Cannot truncate", fileName_);
  untouchFrom(size);
  markChanged(0, 0, 0);
}

void JournaledFile::touch(std::uint64_t offset, std::uint64_t size) {
  std::uint64_t low = std::max(offset, zerosFrom_);
  std::uint64_t high = offset + size;
  if (low >= high) return;
  auto first = touched_.upper_bound(low);
  // Most writes continue a range and stop before the next one: grown in place.
  if (first != touched_.begin() && (first == touched_.end() || first->first > high)) {
    const auto previous = std::prev(first);
    if (previous->second >= low && previous->first <= low) {
      previous->second = std::max(previous->second, high);
      return;
    }
  }
  // Merged with every range it overlaps or meets.
  if (first != touched_.begin() && std::prev(first)->second >= low) --first;
  auto last = first;
  for (; last != touched_.end() && last->first <= high; ++last) {
    low = std::min(low, last->first);
    high = std::max(high, last->second);
  }
  touched_.erase(first, last);
  touched_.emplace(low, high);
}

bool JournaledFile::isUntouched(std::uint64_t offset, std::uint64_t size) const {
  if (offset < zerosFrom_) return false;
  const auto next = touched_.upper_bound(offset);
  if (next != touched_.end() && next->first < offset + size) return false;
  return next == touched_.begin() || std::prev(next)->second <= offset;
}

void JournaledFile::untouchFrom(std::uint64_t offset) {
  auto range = touched_.lower_bound(offset);
  if (range != touched_.begin() && std::prev(range)->second > offset) {
    --range;
    if (range->first < offset) {
      range->second = offset;
      ++range;
    }
  }
  touched_.erase(range, touched_.end());
}

std::uint32_t JournaledFile::markChanging(std::uint64_t lowSize, std::uint64_t highSize, std::uint64_t probeOffset,
                                          const void* probeBytes, std::uint32_t probeSize) {
  if (probeSize == 0) {
    putChanging(lowSize, highSize, 0, 0, 0, 0);
    return 0;
  }
  const std::uint32_t probeNew = JournalFormat::checksum(probeBytes, probeSize);
  putChanging(lowSize, highSize, probeOffset, probeSize, probeNew, probeOld(probeOffset, probeSize));
  return probeNew;
}

std::uint32_t JournaledFile::probeOld(std::uint64_t offset, std::uint32_t size) const {
  // Past the file's end the old bytes are zeros: nothing to read (appends are most writes).
  return offset >= diskSize_ || isUntouched(offset, size) ? JournalFormat::zerosChecksum(size)
                                                          : JournalFormat::probe(handle_, offset, size, fileName_);
}

void JournaledFile::putChanging(std::uint64_t lowSize, std::uint64_t highSize, std::uint64_t probeOffset,
                                std::uint32_t probeSize, std::uint32_t probeNew, std::uint32_t probeOld) {
  JournalFormat::Mark mark;
  mark.sequence = ++markSequence_;
  mark.changing = true;
  mark.lowSize = lowSize;
  mark.highSize = highSize;
  mark.probeOffset = probeOffset;
  mark.probeSize = probeSize;
  mark.probeNew = probeNew;
  mark.probeOld = probeOld;
  const JournalFormat::MarkBytes bytes = JournalFormat::encode(mark);
  putMark(JournalFormat::markAt(mark), bytes.data(), bytes.size());
}

void JournaledFile::beginGroup(bool gather) {
  closeGroupMark();
  grouping_ = true;
  gathering_ = gather;
  groupPieces_ = 0;
}

void JournaledFile::endGroup() {
  gathering_ = false;
  try {
    // Still inside the group: its pieces share its marks. Held on failure, for the next try,
    // and the group is left all the same.
    writeGathered();
  } catch (...) {
    grouping_ = false;
    groupPieces_ = 0;
    throw;
  }
  grouping_ = false;
  closeGroupMark();
  if (groupPieces_ == 1) writeBehind(groupPieceOffset_, groupPieceSize_);
  groupPieces_ = 0;
}

// The status call of a plain write is what costs (and it makes the kernel stamp the next write
// finely): a group asks for it once, at its end.
void JournaledFile::writeInGroup(std::uint64_t offset, std::uint64_t size, const void* buffer,
                                 std::uint32_t probeSize) {
  // A write over the probe would leave it neither old nor new: the group starts afresh there.
  if (groupMarked_ && groupProbeSize_ > 0 && offset < groupProbeOffset_ + groupProbeSize_ &&
      groupProbeOffset_ < offset + size) {
    closeGroupMark();
  }
  const std::uint64_t high = std::max(diskSize_, offset + size);
  if (!groupMarked_ || high > groupHigh_) {
    if (!groupMarked_) {
      groupMarked_ = true;
      groupLow_ = diskSize_;
      groupProbeOffset_ = probeSize > 0 ? offset : 0;
      groupProbeSize_ = probeSize;
      groupProbeNew_ = probeSize > 0 ? JournalFormat::checksum(buffer, probeSize) : 0;
      groupProbeOld_ = probeSize > 0 ? probeOld(offset, probeSize) : 0;
    }
    groupHigh_ = high;
    putChanging(groupLow_, groupHigh_, groupProbeOffset_, groupProbeSize_, groupProbeNew_, groupProbeOld_);
  }
  journaledFileCountWrite();
  forgetBlocks(offset, size);
  writeAt(offset, size, buffer);
  ++groupPieces_;
  groupPieceOffset_ = offset;
  groupPieceSize_ = size;
  touch(offset, size);
  // As the write left it: a write past the end makes the file end there.
  diskSize_ = high;
}

void JournaledFile::writeAt(std::uint64_t offset, std::uint64_t size, const void* buffer) {
  try {
    JournalFormat::writeAt(handle_, offset, size, buffer, fileName_);
  } catch (...) {
    // Written in part (a full disk takes what it has room for), perhaps past the end: the marks
    // of later changes start from the size the file has now, and the bytes count as written.
    struct stat status {};
    if (::fstat(handle_, &status) == 0) diskSize_ = std::max(diskSize_, static_cast<std::uint64_t>(status.st_size));
    touch(offset, size);
    throw;
  }
}

void JournaledFile::closeGroupMark() {
  if (!groupMarked_) return;
  groupMarked_ = false;
  markChanged(groupProbeOffset_, groupProbeSize_, groupProbeNew_);
}

void JournaledFile::markChanged(std::uint64_t probeOffset, std::uint32_t probeSize, std::uint32_t probe) {
  const JournalFormat::FileStatus status = JournalFormat::statusOf(handle_, fileName_);
  diskSize_ = status.size;
  JournalFormat::Mark mark = JournalFormat::changed(status);
  mark.sequence = ++markSequence_;
  mark.probeOffset = probeOffset;
  mark.probeSize = probeSize;
  mark.probeNew = probe;
  const JournalFormat::MarkBytes bytes = JournalFormat::encode(mark);
  putMark(JournalFormat::markAt(mark), bytes.data(), bytes.size());
}

// Stored through a shared mapping of the journal's header: in the page cache at once, as a
// write would be, without a system call (there are two marks per write of the file). A torn
// mark fails its checksum and leaves the one before it.
void JournaledFile::putMark(std::size_t at, const unsigned char* bytes, std::size_t size) {
  journaledFileCountWrite();
  std::memcpy(static_cast<unsigned char*>(header_) + at, bytes, size);
}

void JournaledFile::save(std::uint64_t offset, std::uint64_t size, const unsigned char* known,
                         std::vector<unsigned char>* records) {
  if (journalSize_ == 0) {
    const std::string journalName = getJournalName(fileName_);
    bool created = false;
    if (journal_ < 0) {
      // Never over a journal left behind: that one must be rolled back first.
      journal_ = ::open(journalName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (journal_ < 0) JournalFormat::fail("Cannot create the journal", journalName);
      created = true;
    }
    // The file as the checkpoint left it, named by what a file copied over it does not keep.
    const JournalFormat::FileStatus status = JournalFormat::statusOf(handle_, fileName_);
    diskSize_ = status.size;
    JournalFormat::Mark mark = JournalFormat::changed(status);
    markSequence_ = 1;
    mark.sequence = markSequence_;
    // What the file is as the save begins: its save mark (a stamped file's) and its superblock.
    JournalFormat::SaveStart start;
    if (stamp_) {
      const JournalFormat::SaveMarkBytes before = JournalFormat::readSaveMark(handle_, fileName_);
      start.number = JournalFormat::newSaveNumber();
      start.markBefore = JournalFormat::checksum(before.data(), before.size());
    }
    unsigned char superblock[JournalFormat::kSuperblockProbeSize] = {};
    JournalFormat::readAt(handle_, stamp_ ? JournalFormat::kStampedSuperblockOffset : 0, sizeof(superblock),
                          superblock, fileName_);
    start.superblock = JournalFormat::superblockChecksum(superblock);
    try {
      appendToJournal(JournalFormat::encodeHeader(checkpointEnd_, status, mark, stamp_, start));
    } catch (const std::runtime_error&) {
      // Nothing of the file has changed yet: a journal that could not take its header (a full
      // disk) would only be left behind.
      if (created) {
        ::close(journal_);
        journal_ = -1;
        ::unlink(journalName.c_str());
      }
      throw;
    }
    // Mapped once: an emptied journal is not touched through it until its header is back.
    if (header_ == nullptr) {
      void* mapped = ::mmap(nullptr, JournalFormat::kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, journal_, 0);
      if (mapped == MAP_FAILED) JournalFormat::fail("Cannot map", journalName);
      header_ = mapped;
    }
    // The first change of the save: from here on a file without this journal says so.
    if (start.number) {
      saveNumber_ = *start.number;
      writeSaveMark(true);
    }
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
      std::vector<unsigned char> own;
      std::vector<unsigned char>& record = records != nullptr ? *records : own;
      const std::size_t at = record.size();
      record.resize(at + JournalFormat::kRecordHeaderSize + (gapEnd - cursor));
      unsigned char* const bytes = record.data() + at + JournalFormat::kRecordHeaderSize;
      if (known != nullptr) {
        std::memcpy(bytes, known + (cursor - offset), gapEnd - cursor);
      } else {
        // Below the checkpoint's end the file holds its bytes, a waiting cut too.
        const std::size_t got = JournalFormat::readAt(handle_, cursor, gapEnd - cursor, bytes, fileName_);
        std::fill(bytes + got, bytes + (gapEnd - cursor), 0);
      }
      JournalFormat::put(record, at, cursor);
      JournalFormat::put(record, at + 8, gapEnd - cursor);
      const std::uint32_t crc =
          JournalFormat::checksum(bytes, gapEnd - cursor, JournalFormat::checksum(record.data() + at, 16));
      JournalFormat::put(record, at + 16, crc);
      if (records == nullptr) appendToJournal(record);
    }
    if (next == saved_.end()) break;
    cursor = std::max(cursor, next->second);
    ++next;
  }
  if (records == nullptr) markSaved(start, stop - start);
}

void JournaledFile::markSaved(std::uint64_t offset, std::uint64_t size) {
  const std::uint64_t start = offset;
  const std::uint64_t stop = std::min(offset + size, checkpointEnd_);
  if (start >= stop) return;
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

void JournaledFile::gather(std::uint64_t offset, std::uint64_t size, const void* buffer) {
  const std::uint64_t high = offset + size;
  // What the write covers of earlier pieces goes; their parts outside it stay.
  auto piece = gathered_.lower_bound(offset);
  if (piece != gathered_.begin()) {
    auto& before = *std::prev(piece);
    const std::uint64_t beforeHigh = before.first + before.second.size();
    if (beforeHigh > offset) {
      if (beforeHigh > high) {
        std::vector<unsigned char> tail(before.second.begin() + static_cast<std::ptrdiff_t>(high - before.first),
                                        before.second.end());
        piece = gathered_.emplace_hint(piece, high, std::move(tail));
      }
      gatheredBytes_ -= beforeHigh - offset;
      before.second.resize(offset - before.first);
    }
  }
  while (piece != gathered_.end() && piece->first < high) {
    const std::uint64_t pieceHigh = piece->first + piece->second.size();
    if (pieceHigh > high) {
      std::vector<unsigned char> tail(piece->second.begin() + static_cast<std::ptrdiff_t>(high - piece->first),
                                      piece->second.end());
      gatheredBytes_ -= high - piece->first;
      gathered_.erase(piece);
      gathered_.emplace(high, std::move(tail));
      break;
    }
    gatheredBytes_ -= piece->second.size();
    piece = gathered_.erase(piece);
  }
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  gathered_.emplace(offset, std::vector<unsigned char>(bytes, bytes + size));
  gatheredBytes_ += size;
}

void JournaledFile::writeGathered() {
  if (gathered_.empty()) return;
  struct Run {
    std::uint64_t low;
    std::uint64_t high;
    std::vector<unsigned char> bytes;
  };
  std::vector<Run> runs;
  for (const auto& piece : gathered_) {
    const std::uint64_t high = piece.first + piece.second.size();
    if (!runs.empty() && piece.first - runs.back().high <= kJournaledFileGatherGap &&
        high - runs.back().low <= kJournaledFileGatherSpan) {
      runs.back().high = high;
    } else {
      runs.push_back({piece.first, high, {}});
    }
  }
  // The file's bytes of each run, read once: the old bytes of its pieces, which the journal
  // saves, and the bytes between them, which go back as they are. Past its end on disk, zeros.
  save(end_, 0);  // the journal's header comes first
  std::vector<unsigned char> records;
  auto piece = gathered_.begin();
  for (auto& run : runs) {
    run.bytes.resize(run.high - run.low);
    const std::size_t got =
        run.low < diskSize_
            ? JournalFormat::readAt(handle_, run.low, std::min(run.high, diskSize_) - run.low, run.bytes.data(), fileName_)
            : 0;
    std::fill(run.bytes.begin() + static_cast<std::ptrdiff_t>(got), run.bytes.end(), 0);
    for (; piece != gathered_.end() && piece->first < run.high; ++piece) {
      save(piece->first, piece->second.size(), run.bytes.data() + (piece->first - run.low), &records);
    }
  }
  if (!records.empty()) appendToJournal(records);
  for (const auto& held : gathered_) markSaved(held.first, held.second.size());
  piece = gathered_.begin();
  for (auto& run : runs) {
    for (; piece != gathered_.end() && piece->first < run.high; ++piece) {
      std::memcpy(run.bytes.data() + (piece->first - run.low), piece->second.data(), piece->second.size());
    }
    writeFile(run.low, run.bytes.size(), run.bytes.data());
  }
  gathered_.clear();
  gatheredBytes_ = 0;
}

void JournaledFile::appendToJournal(const std::vector<unsigned char>& bytes) {
  journaledFileCountWrite();
  JournalFormat::writeAt(journal_, journalSize_, bytes.size(), bytes.data(), getJournalName(fileName_));
  journalSize_ += bytes.size();
}

void JournaledFile::copyStamped(const std::string& fileName, const std::string& copyName) {
  const int from = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) JournalFormat::fail("Cannot open", fileName);
  int to = -1;
  try {
    unsigned char start[sizeof(JournalFormat::kSuperblockSignature)] = {};
    JournalFormat::readAt(from, 0, sizeof(start), start, fileName);
    const bool bare = std::memcmp(start, JournalFormat::kSuperblockSignature, sizeof(start)) == 0;
    struct stat status {};
    if (::fstat(from, &status) != 0) JournalFormat::fail("Cannot read the status of", fileName);
    to = ::open(copyName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (to < 0) JournalFormat::fail("Cannot create", copyName);
    if (::fchmod(to, status.st_mode & 07777) != 0) JournalFormat::fail("Cannot set the permissions of", copyName);
    std::uint64_t at = 0;
    if (bare) {
      std::vector<unsigned char> block(JournalFormat::kStampedSuperblockOffset, 0);
      const JournalFormat::StampArea area = JournalFormat::encodeStamp(JournalFormat::newStamp());
      std::copy(area.begin(), area.end(), block.begin());
      JournalFormat::writeAt(to, 0, block.size(), block.data(), copyName);
      at = block.size();
    }
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    for (std::uint64_t offset = 0;;) {
      const std::size_t got = JournalFormat::readAt(from, offset, buffer.size(), buffer.data(), fileName);
      if (got == 0) break;
      JournalFormat::writeAt(to, at + offset, got, buffer.data(), copyName);
      offset += got;
    }
    if (::close(to) != 0) {
      to = -1;
      JournalFormat::fail("Cannot write", copyName);
    }
  } catch (...) {
    if (to >= 0) ::close(to);
    ::close(from);
    throw;
  }
  ::close(from);
}

std::string JournaledFile::getJournalName(const std::string& fileName) { return fileName + ".journal"; }

std::string JournaledFile::getStaleJournalName(const std::string& fileName) { return getJournalName(fileName) + ".stale"; }

void JournaledFile::rollBack(const std::string& fileName) {
  const std::string journalName = getJournalName(fileName);
  const int journal = journaledFileOpenJournal(journalName, O_RDWR);
  if (journal < 0) return;
  int file = -1;
  std::string foreign;
  try {
    const JournalFormat::Header header = JournalFormat::readHeader(journal, journalName);
    if (header.kind == JournalFormat::Header::Kind::unknown) foreign = kJournaledFileUnknown;
    if (header.kind == JournalFormat::Header::Kind::known) {
      file = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
      if (file < 0 && errno != ENOENT) JournalFormat::fail("Cannot open", fileName);
      foreign = file < 0 ? kJournaledFileGone : JournalFormat::mismatch(header, journal, journalName, file, fileName);
    }
    if (header.kind == JournalFormat::Header::Kind::known && foreign.empty()) {
      // Killed while restoring, the next opening restores again: the file is ours whatever
      // this leaves of it.
      JournalFormat::Mark restoring;
      restoring.sequence = header.mark.sequence + 1;
      restoring.changing = true;
      restoring.highSize = std::numeric_limits<std::uint64_t>::max();
      JournalFormat::writeMark(journal, restoring, journalName, header.identitySize);
      std::uint64_t restored = 0;
      JournalFormat::readRecords(journal, journalName, header,
                                 [&](std::uint64_t offset, const std::vector<unsigned char>& bytes) {
                                   JournalFormat::writeAt(file, offset, bytes.size(), bytes.data(), fileName);
                                   restored += bytes.size();
                                 });
      if (::ftruncate(file, static_cast<off_t>(header.end)) != 0) JournalFormat::fail("Cannot truncate", fileName);
      // The restored file reaches the disk before the journal that could restore it again goes.
      if (::fsync(file) != 0) JournalFormat::fail("Cannot write", fileName);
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
  if (foreign.empty()) {
    removeJournal(fileName);
  } else {
    journaledFileRetire(fileName, foreign, true);
  }
}

void JournaledFile::setAsideJournal(const std::string& fileName) {
  const std::string journalName = getJournalName(fileName);
  const int journal = journaledFileOpenJournal(journalName, O_RDONLY);
  if (journal < 0) return;
  JournalFormat::Header header;
  try {
    header = JournalFormat::readHeader(journal, journalName);
  } catch (...) {
    ::close(journal);
    throw;
  }
  ::close(journal);
  if (header.kind == JournalFormat::Header::Kind::nothing) return removeJournal(fileName);
  const bool known = header.kind == JournalFormat::Header::Kind::known;
  journaledFileRetire(fileName, known ? kJournaledFileGone : kJournaledFileUnknown, true);
}

std::optional<JournaledFile::SetAside> JournaledFile::takeSetAside(const std::string& fileName) {
  const std::lock_guard<std::mutex> guard(journaledFileSetAsideMutex());
  auto& setAsides = journaledFileSetAsides();
  const auto found = setAsides.find(fileName);
  if (found == setAsides.end()) return std::nullopt;
  SetAside setAside = std::move(found->second);
  setAsides.erase(found);
  return setAside;
}

void JournaledFile::removeJournal(const std::string& fileName) {
  const std::string journalName = getJournalName(fileName);
  if (::unlink(journalName.c_str()) != 0 && errno != ENOENT) JournalFormat::fail("Cannot remove", journalName);
}

bool JournaledFile::isSaveInterrupted(const std::string& fileName) {
  const int file = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    if (errno == ENOENT) return false;
    JournalFormat::fail("Cannot open", fileName);
  }
  bool interrupted = false;
  std::string foreign;
  int journal = -1;
  try {
    const JournalFormat::SaveMarkBytes bytes = JournalFormat::readSaveMark(file, fileName);
    const std::optional<JournalFormat::SaveMark> mark = JournalFormat::decodeSaveMark(bytes.data());
    interrupted = mark && mark->underWay;
    const std::string journalName = getJournalName(fileName);
    if (interrupted) journal = journaledFileOpenJournal(journalName, O_RDONLY);
    if (journal >= 0) {
      const JournalFormat::Header header = JournalFormat::readHeader(journal, journalName);
      if (header.kind == JournalFormat::Header::Kind::unknown) foreign = kJournaledFileUnknown;
      if (header.kind == JournalFormat::Header::Kind::known) {
        foreign = JournalFormat::mismatch(header, journal, journalName, file, fileName);
        interrupted = !foreign.empty();
      }
      ::close(journal);
      journal = -1;
    }
  } catch (...) {
    if (journal >= 0) ::close(journal);
    ::close(file);
    throw;
  }
  ::close(file);
  if (!foreign.empty()) journaledFileRetire(fileName, foreign, false);
  return interrupted;
}

std::string JournaledFile::readSaveMark(int handle, const std::string& fileName) {
  if (!JournalFormat::readStamp(handle, fileName)) return {};
  const JournalFormat::SaveMarkBytes bytes = JournalFormat::readSaveMark(handle, fileName);
  return std::string(bytes.begin(), bytes.end());
}

void JournaledFile::putSaveMarkBack(int handle, const std::string& fileName, const std::string& bytes) {
  if (bytes.size() != JournalFormat::kSaveMarkSize || readSaveMark(handle, fileName) == bytes) return;
  const auto found = JournalFormat::decodeSaveMark(reinterpret_cast<const unsigned char*>(bytes.data()));
  if (found && found->underWay) return;
  JournalFormat::writeAt(handle, JournalFormat::kSaveMarkOffset, bytes.size(), bytes.data(), fileName);
}

void JournaledFile::killBeforeWrite(std::uint64_t count) {
  journaledFileWrites = 0;
  journaledFileKillAt = count;
}

void JournaledFile::failBeforeWrite(std::uint64_t count) {
  journaledFileWrites = 0;
  journaledFileFailAfter = false;
  journaledFileFailAt = count;
}

void JournaledFile::failFromWrite(std::uint64_t count) {
  journaledFileWrites = 0;
  journaledFileFailAfter = true;
  journaledFileFailAt = count;
}

std::uint64_t JournaledFile::getWriteCount() { return journaledFileWrites.load(); }

}  // namespace tavri::ms::storage::hdf5
