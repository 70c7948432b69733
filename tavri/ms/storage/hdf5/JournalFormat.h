#pragma once

// Folder-private: the journal's bytes for JournaledFile. Include it only in this folder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavri::ms::storage::hdf5 {

/// The journal: a header (magic, the checkpoint's end of file, the file's identity, CRC-32), two
/// slots for marks of the file's state, then records (offset, length, CRC-32 of both and of the
/// old bytes, the old bytes), in native byte order: it lives beside its file on one machine. A
/// record that does not read whole with its checksum ends the journal: the write it belongs to
/// was never started, its record comes first.
///
/// Whose journal it is: a path can meet a journal written for another file (a backup copied
/// over the file keeps its inode, sizes may match; another project renamed to its name), and a
/// journal can meet its own file under another inode (the pair moved to another file system or
/// copied, the file rewritten by a copy of itself as sync tools do). A project made by this
/// program carries a stamp in its first bytes (a user block, which HDF5 leaves to the program):
/// 16 random bytes written when it is created, kept by every copy. The header names the file by
/// that stamp, and by device, inode and birth time (which a reused inode number does not keep)
/// for a file without one; around every change of the file a mark records its state: before it
/// "changing", with the size bounds and the first bytes (old and new, as CRC-32) the change
/// writes; after it the size, the change and modification times and the new first bytes again.
/// So a journal is rolled back only when the file is the one it names and is as the last mark
/// left it: exactly its recorded state, or, killed inside a change, a size within the bounds and
/// the first bytes of the change either old or new (a page is written whole). A stamped file is
/// told from another version of its project by its size and bytes alone: a copy has times of its
/// own. An unstamped one also by its times: any later change of the file by someone else gives
/// it another change time (since Linux 6.13 a change after our look at the times always gets a
/// later one; before, only a change within the same clock tick, milliseconds after the kill,
/// could repeat it, and then the bytes differ). The marks alternate between two slots by
/// sequence number, so a torn mark leaves the one before it. The cost per write of the file: a
/// status call, a short read where it overwrites, the marks stored in a mapping; the pieces of
/// one dataset write share one pair of marks and one status call (a group).
///
/// What the file was when the save began: the header also keeps the checksum of HDF5's
/// superblock then (its end of address space among it), which the file rolled back must show
/// again. A save of a stamped file first writes a save mark into the user block, a random number
/// of that save and "under way", which the header keeps too, and the save's checkpoint writes it
/// back as done. Older copies of the same project, or the journal of another copy, have other
/// numbers there; and a file whose mark says "under way" without a journal that belongs to it
/// was left halfway by a writer that stopped, which must not be read as it is (HDF5 may crash on
/// half-written group storage).
///
/// Journals of the previous formats are still read: "TVLUNDO3" (a stamp, no save mark) and
/// "TVLUNDO2" (no stamp: the file is known by its device and inode).
class JournalFormat {
public:
  static constexpr char kMagic[8] = {'T', 'V', 'L', 'U', 'N', 'D', 'O', '4'};
  /// The previous format: a stamp, no save mark, no superblock; still read.
  static constexpr char kStampedMagic[8] = {'T', 'V', 'L', 'U', 'N', 'D', 'O', '3'};
  static constexpr std::size_t kStampedIdentitySize = 68;
  /// The format before: no stamp, a shorter identity; still read.
  static constexpr char kPreviousMagic[8] = {'T', 'V', 'L', 'U', 'N', 'D', 'O', '2'};
  static constexpr std::size_t kIdentitySize = 84;
  static constexpr std::size_t kPreviousIdentitySize = 52;
  static constexpr std::size_t kMarkSize = 76;
  static constexpr std::size_t kHeaderSize = kIdentitySize + 2 * kMarkSize;
  static constexpr std::size_t kRecordHeaderSize = 8 + 8 + 4;
  static constexpr std::uint64_t kProbeSize = 256;
  static constexpr std::uint32_t kBornKnown = 1;
  static constexpr std::uint32_t kStamped = 2;
  static constexpr std::uint32_t kSaveMarked = 4;
  static constexpr std::uint32_t kSuperblockKnown = 8;
  static constexpr std::uint32_t kChanging = 1;
  /// The stamp's place at the start of the file: magic, the stamp, CRC-32 of both (little-endian).
  static constexpr char kStampMagic[8] = {'T', 'V', 'L', 'S', 'T', 'M', 'P', '1'};
  static constexpr std::size_t kStampSize = 16;
  static constexpr std::size_t kStampAreaSize = 8 + kStampSize + 4;

  using Stamp = std::array<unsigned char, kStampSize>;
  using StampArea = std::array<unsigned char, kStampAreaSize>;

  /// The save mark's place in a stamped file's user block, after the stamp: magic, the save's
  /// number, its state, CRC-32 of the three (little-endian, as the stamp): "under way" from a
  /// save's first change, "done" from its checkpoint on; zeros in a file never saved, and in one
  /// closed cleanly again as it was found (see HDF5File).
  static constexpr std::uint64_t kSaveMarkOffset = 32;
  static constexpr char kSaveMarkMagic[8] = {'T', 'V', 'L', 'S', 'A', 'V', 'E', '1'};
  static constexpr std::size_t kSaveMarkSize = 8 + 8 + 4 + 4;
  static constexpr std::uint32_t kSaveUnderWay = 1;
  using SaveMarkBytes = std::array<unsigned char, kSaveMarkSize>;
  struct SaveMark {
    std::uint64_t number = 0;
    bool underWay = false;
  };

  /// Where HDF5's superblock lies: after the user block in a stamped file, else at the start;
  /// its first bytes (signature, versions, base and end of address space) are compared.
  static constexpr std::uint64_t kStampedSuperblockOffset = 512;
  static constexpr std::size_t kSuperblockProbeSize = 48;
  static constexpr unsigned char kSuperblockSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

  // The change and modification times of a file.
  struct Times {
    std::int64_t changedSeconds = 0;
    std::uint32_t changedNanoseconds = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;

    bool operator==(const Times& other) const {
      return changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds &&
             modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
  };

  // What tells a file apart from another one at its path, and its state.
  struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool bornKnown = false;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;
    std::uint64_t size = 0;
    Times times;
  };

  // The file's state as the journal last saw it.
  struct Mark {
    std::uint64_t sequence = 0;
    bool changing = false;
    std::uint64_t lowSize = 0;
    std::uint64_t highSize = 0;
    Times times;
    std::uint64_t probeOffset = 0;
    std::uint32_t probeSize = 0;
    std::uint32_t probeNew = 0;
    std::uint32_t probeOld = 0;
  };

  using MarkBytes = std::array<unsigned char, kMarkSize>;

  // A journal's header as read. Nothing to do: the journal is empty or its header torn (the
  // header is written whole before the file's first change, so nothing was changed).
  struct Header {
    enum class Kind { nothing, known, unknown };
    Kind kind = Kind::nothing;
    /// Where the marks begin: the identity of this journal's format.
    std::size_t identitySize = kIdentitySize;
    std::uint64_t end = 0;
    FileStatus file;
    /// Nothing for a file without a stamp and for the previous format.
    std::optional<Stamp> stamp;
    /// The number of the save whose journal this is, with the checksum of the file's save mark
    /// before it; nothing where the save wrote no mark (unstamped files, earlier formats).
    std::optional<std::uint64_t> saveNumber;
    std::uint32_t saveMarkBefore = 0;
    /// The checksum of the superblock's first bytes when the save began; nothing where it was
    /// not found (or an earlier format).
    std::optional<std::uint32_t> superblock;
    Mark mark;
  };

  /// What a save that begins knows of the file (see Header).
  struct SaveStart {
    std::optional<std::uint64_t> number;
    std::uint32_t markBefore = 0;
    std::optional<std::uint32_t> superblock;
  };

  /// Throws std::system_error of errno, "<what> <name>: <errno's text>".
  [[noreturn]] static void fail(const std::string& what, const std::string& name);
  static std::uint32_t checksum(const void* bytes, std::size_t size, std::uint32_t crc = 0);
  template <typename Bytes, typename T>
  static void put(Bytes& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof(value));
  }

  template <typename T>
  static T get(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }

  /// Reads up to size bytes at the offset; fewer only at the end of the file.
  static std::size_t readAt(int handle, std::uint64_t offset, std::size_t size, void* buffer, const std::string& name);
  static void writeAt(int handle, std::uint64_t offset, std::size_t size, const void* buffer, const std::string& name);
  /// The checksum of n zeros, for every probe size.
  static std::uint32_t zerosChecksum(std::uint32_t size);
  /// CRC-32 of the bytes at the offset, those past the end of the file as zeros.
  static std::uint32_t probe(int handle, std::uint64_t offset, std::uint32_t size, const std::string& name);
  static FileStatus statusOf(int handle, const std::string& name);
  static bool sameFile(const FileStatus& one, const FileStatus& other);
  /// The mark of a file left in its status.
  static Mark changed(const FileStatus& status);
  static MarkBytes encode(const Mark& mark);
  /// Nothing for a torn mark or an empty slot.
  static std::optional<Mark> decode(const unsigned char* bytes);
  /// Where the mark's slot lies in a journal whose identity has that size.
  static std::size_t markAt(const Mark& mark, std::size_t identitySize = kIdentitySize);
  static void writeMark(int journal, const Mark& mark, const std::string& name,
                        std::size_t identitySize = kIdentitySize);
  static Header readHeader(int journal, const std::string& name);
  /// A header of this format; the stamp of a stamped file.
  static std::vector<unsigned char> encodeHeader(std::uint64_t end, const FileStatus& file, const Mark& mark,
                                                 const std::optional<Stamp>& stamp, const SaveStart& save);
  /// Why the journal does not belong to the open file as it is now; empty when it does.
  static std::string mismatch(const Header& header, int journal, const std::string& journalName, int file,
                              const std::string& name);
  /// Calls back with every whole record of the journal, in order.
  static void readRecords(int journal, const std::string& name, const Header& header,
                          const std::function<void(std::uint64_t offset, const std::vector<unsigned char>& bytes)>& each);
  /// 16 random bytes.
  static Stamp newStamp();
  static StampArea encodeStamp(const Stamp& stamp);
  /// The stamp at the start of the file; nothing where the file has none.
  static std::optional<Stamp> readStamp(int file, const std::string& name);

  static SaveMarkBytes encodeSaveMark(const SaveMark& mark);
  /// Nothing where the bytes are no save mark (a file never saved since it got its stamp).
  static std::optional<SaveMark> decodeSaveMark(const unsigned char* bytes);
  /// The bytes of the save mark's place in the file, zeros past its end.
  static SaveMarkBytes readSaveMark(int file, const std::string& name);
  /// The checksum of the superblock's first bytes at the offset; nothing where no superblock
  /// begins there.
  static std::optional<std::uint32_t> superblockChecksum(const unsigned char* bytes);
  /// A random number for a save, never 0.
  static std::uint64_t newSaveNumber();
};

}  // namespace tavri::ms::storage::hdf5
