/*
 * Turns the journal's header, marks and records, and the project file's stamp and save mark, into
 * bytes and back, and judges whether a journal fits a file. Reading goes from readHeader to
 * mismatch and readRecords, which both depend on the identity size and end of file found in the
 * header. For writing, encodeHeader lays out the identity with a first mark, and writeMark then
 * replaces one slot at a time. Failed system calls throw through fail, while damaged content comes
 * back as an empty result or a header kind. Handles stay the caller's, and the only state kept
 * between calls is a table of checksums.
 */
#include "tavri/ms/storage/hdf5/JournalFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tavri::ms::storage::hdf5 {
namespace {

// The reasons mismatch returns. None may be empty, because an empty string there means that the
// journal belongs to the file.
constexpr const char* kJournalFormatOtherStamp = "the journal belongs to another project";
constexpr const char* kJournalFormatOtherVersion =
    "the file is not as the journal's last write left it: it is another version of the project, or was changed "
    "afterwards";
constexpr const char* kJournalFormatOtherFile = "the file was moved, copied or replaced after the journal was written";
constexpr const char* kJournalFormatChanged = "the file was changed after the journal's last write";

// The stamp's checksum, in one byte order on every machine: the project file travels.
void journalFormatPutLittleEndian(unsigned char* bytes, std::uint32_t value) {
  // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t journalFormatGetLittleEndian(const unsigned char* bytes) {
  std::uint32_t value = 0;
  // The cast comes before the shift: a byte of 0x80 or more, promoted to a signed int, would not
  // fit once shifted by 24.
  for (int i = 0; i < 4; ++i) value |= std::uint32_t(bytes[i]) << (8 * i);
  return value;
}

}  // namespace

void JournalFormat::fail(const std::string& what, const std::string& name) {
  // Taken before the message is built, since the string's allocations may change errno.
  const int error = errno;
  // The error's code tells a full disk from other failures; the text reads "<what> <name>: <errno's text>".
  throw std::system_error(error, std::generic_category(), what + " " + name);
}

// Passing an earlier result as crc continues it, so two chained calls give the checksum of both
// pieces laid end to end. readRecords and zerosChecksum rely on this.
std::uint32_t JournalFormat::checksum(const void* bytes, std::size_t size, std::uint32_t crc) {
  return static_cast<std::uint32_t>(::crc32(crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

// Reads up to size bytes at the offset; fewer only at the end of the file.
std::size_t JournalFormat::readAt(int handle, std::uint64_t offset, std::size_t size, void* buffer,
                                  const std::string& name) {
  auto* target = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // pread takes its own offset and leaves the handle's position alone, so reads here do not
    // disturb other users of the handle. It may return less than asked, hence the loop.
    const ssize_t step = ::pread(handle, target + done, size - done, static_cast<off_t>(offset + done));
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) fail("Cannot read", name);
    // The end of the file is no error here: callers compare the returned count or rely on a buffer
    // they zeroed beforehand.
    if (step == 0) break;
    done += static_cast<std::size_t>(step);
  }
  return done;
}

void JournalFormat::writeAt(int handle, std::uint64_t offset, std::size_t size, const void* buffer,
                            const std::string& name) {
  const auto* source = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t step = ::pwrite(handle, source + done, size - done, static_cast<off_t>(offset + done));
    if (step < 0 && errno == EINTR) continue;
    // A step of 0 counts as a failure too; otherwise the loop would never end.
    if (step <= 0) fail("Cannot write", name);
    done += static_cast<std::size_t>(step);
  }
}

// CRC-32 of the bytes at the offset, those past the end of the file as zeros.
// The checksum of n zeros for every probe size: appends, most writes, probe zeros as old bytes.
std::uint32_t JournalFormat::zerosChecksum(std::uint32_t size) {
  // Built once, on the first call. Each entry extends the one before by a single zero byte, so the
  // whole table costs one pass. It has kProbeSize + 1 entries, for sizes 0 to 256, and a larger
  // size must not be asked for.
  static const std::vector<std::uint32_t> checksums = [] {
    std::vector<std::uint32_t> table(kProbeSize + 1);
    const unsigned char zero = 0;
    table[0] = checksum(&zero, 0);
    for (std::size_t n = 1; n < table.size(); ++n) table[n] = checksum(&zero, 1, table[n - 1]);
    return table;
  }();
  return checksums[size];
}

std::uint32_t JournalFormat::probe(int handle, std::uint64_t offset, std::uint32_t size, const std::string& name) {
  // Zeroed first, so what readAt does not fill counts as zeros: a probe of 256 bytes with 100 left
  // in the file covers those 100 and 156 zeros. The size must not exceed kProbeSize, the length of
  // this buffer.
  unsigned char bytes[kProbeSize] = {};
  readAt(handle, offset, size, bytes, name);
  return checksum(bytes, size);
}

JournalFormat::FileStatus JournalFormat::statusOf(int handle, const std::string& name) {
  struct statx found {};
  // The empty path with AT_EMPTY_PATH asks about the open handle itself, so a rename or
  // replacement at the path cannot swap the file being looked at.
  if (::statx(handle, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &found) != 0) {
    fail("Cannot read the status of", name);
  }
  FileStatus status;
  // Major and minor number share one value: major 8, minor 1 becomes 0x800000001.
  status.device = (std::uint64_t(found.stx_dev_major) << 32) | found.stx_dev_minor;
  status.inode = found.stx_ino;
  // Not every file system reports a birth time. Without one the fields stay 0 and the flag says
  // so, so sameFile does not take a missing time for a real one.
  status.bornKnown = (found.stx_mask & STATX_BTIME) != 0;
  if (status.bornKnown) {
    status.bornSeconds = found.stx_btime.tv_sec;
    status.bornNanoseconds = found.stx_btime.tv_nsec;
  }
  status.size = found.stx_size;
  status.times = {found.stx_ctime.tv_sec, found.stx_ctime.tv_nsec, found.stx_mtime.tv_sec, found.stx_mtime.tv_nsec};
  return status;
}

// Compares identity only; size and times belong to the file's state, which mismatch checks against
// the mark.
bool JournalFormat::sameFile(const FileStatus& one, const FileStatus& other) {
  return one.device == other.device && one.inode == other.inode && one.bornKnown == other.bornKnown &&
         one.bornSeconds == other.bornSeconds && one.bornNanoseconds == other.bornNanoseconds;
}

// Both bounds are the present size, as no change is under way. The sequence stays 0, which decode
// rejects, so the caller has to number the mark before writing it.
JournalFormat::Mark JournalFormat::changed(const FileStatus& status) {
  Mark mark;
  mark.lowSize = status.size;
  mark.highSize = status.size;
  mark.times = status.times;
  return mark;
}

// The offsets are the stored format and must agree with decode. put writes as many bytes as its
// argument's type has, so changing a field's type in Mark would shift or overwrite its neighbours.
JournalFormat::MarkBytes JournalFormat::encode(const Mark& mark) {
  MarkBytes bytes{};
  put(bytes, 0, mark.sequence);
  put(bytes, 8, mark.lowSize);
  put(bytes, 16, mark.highSize);
  put(bytes, 24, mark.times.changedSeconds);
  put(bytes, 32, mark.times.modifiedSeconds);
  put(bytes, 40, mark.probeOffset);
  put(bytes, 48, mark.times.changedNanoseconds);
  put(bytes, 52, mark.times.modifiedNanoseconds);
  put(bytes, 56, mark.probeSize);
  put(bytes, 60, mark.probeNew);
  put(bytes, 64, mark.probeOld);
  put(bytes, 68, mark.changing ? kChanging : std::uint32_t(0));
  // Comes last, over the 72 bytes before it; with its own 4 bytes the slot is the 76 of kMarkSize.
  put(bytes, 72, checksum(bytes.data(), 72));
  return bytes;
}

std::optional<JournalFormat::Mark> JournalFormat::decode(const unsigned char* bytes) {
  if (get<std::uint32_t>(bytes + 72) != checksum(bytes, 72)) return std::nullopt;
  Mark mark;
  mark.sequence = get<std::uint64_t>(bytes);
  mark.lowSize = get<std::uint64_t>(bytes + 8);
  mark.highSize = get<std::uint64_t>(bytes + 16);
  mark.times.changedSeconds = get<std::int64_t>(bytes + 24);
  mark.times.modifiedSeconds = get<std::int64_t>(bytes + 32);
  mark.probeOffset = get<std::uint64_t>(bytes + 40);
  mark.times.changedNanoseconds = get<std::uint32_t>(bytes + 48);
  mark.times.modifiedNanoseconds = get<std::uint32_t>(bytes + 52);
  // Capped because probe reads this many bytes into a buffer of kProbeSize.
  mark.probeSize = std::min<std::uint32_t>(get<std::uint32_t>(bytes + 56), kProbeSize);
  mark.probeNew = get<std::uint32_t>(bytes + 60);
  mark.probeOld = get<std::uint32_t>(bytes + 64);
  mark.changing = (get<std::uint32_t>(bytes + 68) & kChanging) != 0;
  // Written marks are numbered from 1, so 0 stands for a slot that holds none.
  if (mark.sequence == 0) return std::nullopt;
  return mark;
}

std::size_t JournalFormat::markAt(const Mark& mark, std::size_t identitySize) {
  // Odd sequences use the second slot, even ones the first: with an identity of 84 bytes, mark 1
  // lies at 160, mark 2 at 84 and mark 3 at 160 again. Sequences must therefore rise by one, or a
  // mark would overwrite the latest good one.
  return identitySize + (mark.sequence % 2) * kMarkSize;
}

// A journal of an earlier format needs its own identity size here, because its slots begin sooner.
void JournalFormat::writeMark(int journal, const Mark& mark, const std::string& name, std::size_t identitySize) {
  const MarkBytes bytes = encode(mark);
  writeAt(journal, markAt(mark, identitySize), bytes.size(), bytes.data(), name);
}

JournalFormat::Header JournalFormat::readHeader(int journal, const std::string& name) {
  Header header;
  struct stat status {};
  if (::fstat(journal, &status) != 0) fail("Cannot read", name);
  unsigned char bytes[kHeaderSize];
  const std::size_t got = readAt(journal, 0, sizeof(bytes), bytes, name);
  // Only the bytes that were read are compared. An empty journal matches with length 0, and one
  // torn inside the magic matches by its beginning; both then end as "nothing" at the length check
  // below.
  const std::size_t magic = std::min(got, sizeof(kMagic));
  const bool current = std::memcmp(bytes, kMagic, magic) == 0;
  const bool stamped = !current && std::memcmp(bytes, kStampedMagic, magic) == 0;
  if (!current && !stamped && std::memcmp(bytes, kPreviousMagic, magic) != 0) {
    header.kind = Header::Kind::unknown;
    return header;
  }
  header.identitySize = current ? kIdentitySize : stamped ? kStampedIdentitySize : kPreviousIdentitySize;
  // Shorter than its identity and both slots, 236 bytes in the current format: the kind is still
  // "nothing" here.
  if (got < header.identitySize + 2 * kMarkSize) return header;
  // From here on the header has its full length, so a bad checksum or the lack of a readable mark
  // leaves it "unknown". Only a valid mark makes it "known".
  header.kind = Header::Kind::unknown;
  // The identity's last 4 bytes are its checksum: at offset 80 in the current format, 64 in the
  // stamped one and 48 in the oldest.
  const std::size_t checked = header.identitySize - 4;
  if (get<std::uint32_t>(bytes + checked) != checksum(bytes, checked)) return header;
  header.end = get<std::uint64_t>(bytes + 8);
  header.file.device = get<std::uint64_t>(bytes + 16);
  header.file.inode = get<std::uint64_t>(bytes + 24);
  header.file.bornSeconds = get<std::int64_t>(bytes + 32);
  header.file.bornNanoseconds = get<std::uint32_t>(bytes + 40);
  const auto flags = get<std::uint32_t>(bytes + 44);
  header.file.bornKnown = (flags & kBornKnown) != 0;
  // The format is tested along with the flag because the same offsets hold other things in older
  // journals: byte 48 is the oldest format's checksum, and byte 64 the stamped format's.
  if ((current || stamped) && (flags & kStamped) != 0) {
    Stamp stamp{};
    std::memcpy(stamp.data(), bytes + 48, kStampSize);
    header.stamp = stamp;
  }
  if (current && (flags & kSaveMarked) != 0) {
    header.saveNumber = get<std::uint64_t>(bytes + 64);
    header.saveMarkBefore = get<std::uint32_t>(bytes + 72);
  }
  if (current && (flags & kSuperblockKnown) != 0) header.superblock = get<std::uint32_t>(bytes + 76);
  std::optional<Mark> latest;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    const auto mark = decode(bytes + header.identitySize + slot * kMarkSize);
    // A torn slot decodes to nothing, so the other one is taken; with both readable, the higher
    // sequence is the later state.
    if (mark && (!latest || mark->sequence > latest->sequence)) latest = mark;
  }
  if (!latest) return header;
  header.mark = *latest;
  header.kind = Header::Kind::known;
  return header;
}

// The vector starts as zeros, and only the slot of the given mark is filled; the other one decodes
// to nothing until writeMark reaches it.
std::vector<unsigned char> JournalFormat::encodeHeader(std::uint64_t end, const FileStatus& file, const Mark& mark,
                                                       const std::optional<Stamp>& stamp, const SaveStart& save) {
  std::vector<unsigned char> bytes(kHeaderSize);
  std::memcpy(bytes.data(), kMagic, sizeof(kMagic));
  put(bytes, 8, end);
  put(bytes, 16, file.device);
  put(bytes, 24, file.inode);
  put(bytes, 32, file.bornSeconds);
  put(bytes, 40, file.bornNanoseconds);
  // The flags tell a missing value from a stored 0, since absent fields are written as 0 below.
  std::uint32_t flags = file.bornKnown ? kBornKnown : 0;
  if (stamp) flags |= kStamped;
  if (save.number) flags |= kSaveMarked;
  if (save.superblock) flags |= kSuperblockKnown;
  put(bytes, 44, flags);
  if (stamp) std::copy(stamp->begin(), stamp->end(), bytes.begin() + 48);
  put(bytes, 64, save.number.value_or(0));
  put(bytes, 72, save.markBefore);
  put(bytes, 76, save.superblock.value_or(0));
  put(bytes, kIdentitySize - 4, checksum(bytes.data(), kIdentitySize - 4));
  const MarkBytes slot = encode(mark);
  std::copy(slot.begin(), slot.end(), bytes.begin() + static_cast<std::ptrdiff_t>(markAt(mark)));
  return bytes;
}

// Why the journal does not belong to the open file as it is now; empty when it does.
std::string JournalFormat::mismatch(const Header& header, int journal, const std::string& journalName, int file,
                                    const std::string& name) {
  // The checks run from identity to state: whose file it is, which save, how it would begin once
  // rolled back, and last whether it is as the latest mark left it. The first that fails gives the
  // reason.
  const FileStatus status = statusOf(file, name);
  if (header.stamp) {
    // Where the file lies, its inode and its times say nothing of a copy.
    const std::optional<Stamp> stamp = readStamp(file, name);
    if (!stamp || *stamp != *header.stamp) return kJournalFormatOtherStamp;
  } else if (!sameFile(header.file, status)) {
    return kJournalFormatOtherFile;
  }
  if (header.saveNumber) {
    // The save's own mark, under way or done (killed before the journal was emptied); or the
    // mark from before, where the save had not written its first change yet (that change is
    // the mark: sequence 2 announces it) or where a restoring that was killed put it back.
    const SaveMarkBytes bytes = readSaveMark(file, name);
    const std::optional<SaveMark> found = decodeSaveMark(bytes.data());
    const bool ours = found && found->number == *header.saveNumber;
    // A changing mark whose upper bound is the largest 64-bit number is how a restoring is
    // recognised; no size is too large for it.
    const bool restoring = header.mark.changing && header.mark.highSize == std::numeric_limits<std::uint64_t>::max();
    const bool before = checksum(bytes.data(), bytes.size()) == header.saveMarkBefore &&
                        (header.mark.sequence <= 2 || restoring);
    if (!ours && !before) return kJournalFormatOtherVersion;
  }
  if (header.superblock) {
    // Rolled back, the file must begin as it did when the save began.
    const std::uint64_t at = header.stamp ? kStampedSuperblockOffset : 0;
    unsigned char bytes[kSuperblockProbeSize] = {};
    readAt(file, at, sizeof(bytes), bytes, name);
    // Lays the journal's old bytes over a copy of the superblock in memory; the file itself is not
    // written.
    readRecords(journal, journalName, header, [&](std::uint64_t offset, const std::vector<unsigned char>& old) {
      // Only the part of a record that overlaps the superblock is copied. With the superblock at
      // 512 to 560, a record of 100 bytes at 500 gives from 512 and to 560, so 48 bytes are taken
      // from 12 bytes into the record.
      const std::uint64_t from = std::max(offset, at);
      const std::uint64_t to = std::min<std::uint64_t>(offset + old.size(), at + sizeof(bytes));
      if (from < to) std::memcpy(bytes + (from - at), old.data() + (from - offset), to - from);
    });
    if (checksum(bytes, sizeof(bytes)) != *header.superblock) return kJournalFormatOtherVersion;
  }
  const Mark& mark = header.mark;
  bool same = false;
  if (mark.changing) {
    same = status.size >= mark.lowSize && status.size <= mark.highSize;
    // A file that ends at or before the probe's offset has no bytes there to compare, so its size
    // alone decides.
    if (same && mark.probeSize > 0 && status.size > mark.probeOffset) {
      const std::uint32_t probed = probe(file, mark.probeOffset, mark.probeSize, name);
      same = probed == mark.probeNew || probed == mark.probeOld;
    }
  } else {
    // The probe of the last change: a file of another's bytes whose times repeat ours (a copy
    // within the same clock tick on a kernel without fine-grained stamps) still differs there.
    same = status.size == mark.lowSize && (header.stamp || status.times == mark.times) &&
           (mark.probeSize == 0 || probe(file, mark.probeOffset, mark.probeSize, name) == mark.probeNew);
  }
  if (same) return {};
  return header.stamp ? kJournalFormatOtherVersion : kJournalFormatChanged;
}

// Calls back with every whole record of the journal, in order.
void JournalFormat::readRecords(int journal, const std::string& name, const Header& header,
                                const std::function<void(std::uint64_t offset, const std::vector<unsigned char>& bytes)>& each) {
  struct stat status {};
  if (::fstat(journal, &status) != 0) fail("Cannot read", name);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t end = header.end;
  // Records follow the two slots directly, at byte 236 in the current format. One with 100 old
  // bytes takes 120, so the next begins at 356.
  std::uint64_t at = header.identitySize + 2 * kMarkSize;
  std::vector<unsigned char> bytes;
  while (at + kRecordHeaderSize <= size) {
    unsigned char record[kRecordHeaderSize];
    if (readAt(journal, at, sizeof(record), record, name) != sizeof(record)) break;
    const auto offset = get<std::uint64_t>(record);
    const auto length = get<std::uint64_t>(record + 8);
    at += sizeof(record);
    // Checked before the buffer is resized, so a damaged length cannot ask for a huge allocation.
    // Subtracting instead of adding keeps the comparisons from wrapping, and testing offset first
    // keeps end - offset from going below zero. Callbacks can thus count on offset plus size
    // staying within the header's end.
    if (length > size - at || offset > end || length > end - offset) break;
    bytes.resize(length);
    if (readAt(journal, at, length, bytes.data(), name) != length) break;
    // One checksum runs over offset and length and on into the old bytes, so damage to either part
    // ends the reading.
    const std::uint32_t crc = checksum(bytes.data(), length, checksum(record, 16));
    if (crc != get<std::uint32_t>(record + 16)) break;
    // The buffer is reused for the next record, so a callback that needs the bytes later must copy
    // them.
    each(offset, bytes);
    at += length;
  }
}

JournalFormat::Stamp JournalFormat::newStamp() {
  std::random_device random;
  Stamp stamp{};
  // Four draws of 32 bits fill the 16 bytes; the stamp's size has to stay a multiple of 4.
  for (std::size_t at = 0; at < stamp.size(); at += sizeof(std::uint32_t)) {
    const auto value = static_cast<std::uint32_t>(random());
    std::memcpy(stamp.data() + at, &value, sizeof(value));
  }
  return stamp;
}

JournalFormat::StampArea JournalFormat::encodeStamp(const Stamp& stamp) {
  StampArea area{};
  std::memcpy(area.data(), kStampMagic, sizeof(kStampMagic));
  std::copy(stamp.begin(), stamp.end(), area.begin() + sizeof(kStampMagic));
  // Stored at byte 24, over the magic and the stamp before it. The area ends at 28, ahead of the
  // save mark's place at 32.
  journalFormatPutLittleEndian(area.data() + sizeof(kStampMagic) + kStampSize,
                               checksum(area.data(), sizeof(kStampMagic) + kStampSize));
  return area;
}

std::optional<JournalFormat::Stamp> JournalFormat::readStamp(int file, const std::string& name) {
  StampArea area{};
  // A file shorter than the stamp's area has no stamp, which is no error.
  if (readAt(file, 0, area.size(), area.data(), name) != area.size()) return std::nullopt;
  if (std::memcmp(area.data(), kStampMagic, sizeof(kStampMagic)) != 0) return std::nullopt;
  const std::size_t stamped = sizeof(kStampMagic) + kStampSize;
  if (journalFormatGetLittleEndian(area.data() + stamped) != checksum(area.data(), stamped)) return std::nullopt;
  Stamp stamp{};
  std::copy(area.begin() + sizeof(kStampMagic), area.begin() + stamped, stamp.begin());
  return stamp;
}

JournalFormat::SaveMarkBytes JournalFormat::encodeSaveMark(const SaveMark& mark) {
  SaveMarkBytes bytes{};
  std::memcpy(bytes.data(), kSaveMarkMagic, sizeof(kSaveMarkMagic));
  // The number goes in as two halves, low one first, which together make a little-endian 64-bit
  // value: 0x0000000100000002 becomes 02 00 00 00 01 00 00 00.
  journalFormatPutLittleEndian(bytes.data() + 8, static_cast<std::uint32_t>(mark.number));
  journalFormatPutLittleEndian(bytes.data() + 12, static_cast<std::uint32_t>(mark.number >> 32));
  journalFormatPutLittleEndian(bytes.data() + 16, mark.underWay ? kSaveUnderWay : 0);
  journalFormatPutLittleEndian(bytes.data() + 20, checksum(bytes.data(), 20));
  return bytes;
}

// Needs kSaveMarkSize readable bytes. A mark that fails its checksum gives the same empty result
// as a place that was never written.
std::optional<JournalFormat::SaveMark> JournalFormat::decodeSaveMark(const unsigned char* bytes) {
  if (std::memcmp(bytes, kSaveMarkMagic, sizeof(kSaveMarkMagic)) != 0) return std::nullopt;
  if (journalFormatGetLittleEndian(bytes + 20) != checksum(bytes, 20)) return std::nullopt;
  SaveMark mark;
  // The shift binds tighter than the or, and the high half is widened to 64 bits before it is
  // shifted.
  mark.number = journalFormatGetLittleEndian(bytes + 8) | std::uint64_t(journalFormatGetLittleEndian(bytes + 12)) << 32;
  mark.underWay = (journalFormatGetLittleEndian(bytes + 16) & kSaveUnderWay) != 0;
  return mark;
}

JournalFormat::SaveMarkBytes JournalFormat::readSaveMark(int file, const std::string& name) {
  SaveMarkBytes bytes{};
  // The count is ignored on purpose of the zeroed buffer: a file that ends early simply yields
  // zeros, which decodeSaveMark turns into nothing.
  readAt(file, kSaveMarkOffset, bytes.size(), bytes.data(), name);
  return bytes;
}

// The caller must supply kSuperblockProbeSize bytes, 48, though only the first 8 are compared with
// the signature.
std::optional<std::uint32_t> JournalFormat::superblockChecksum(const unsigned char* bytes) {
  if (std::memcmp(bytes, kSuperblockSignature, sizeof(kSuperblockSignature)) != 0) return std::nullopt;
  return checksum(bytes, kSuperblockProbeSize);
}

std::uint64_t JournalFormat::newSaveNumber() {
  std::random_device random;
  // Starts at 0 so that the loop runs at least once; it joins two 32-bit draws and repeats in the
  // rare case that both are 0.
  std::uint64_t number = 0;
  while (number == 0) number = std::uint64_t(random()) << 32 | random();
  return number;
}

}  // namespace tavri::ms::storage::hdf5
