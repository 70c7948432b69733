#pragma once

// Folder-private: the file under the project file's HDF5 driver. Include it only in this folder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavri::ms::storage::hdf5 {

/// A file that can always go back to its last checkpoint (its state when it was opened, or at
/// the last completed flush). Before any byte below the checkpoint's end of file is overwritten
/// for the first time since the checkpoint, its old bytes go into the undo journal
/// "<file>.journal" beside it; bytes appended past that end cost nothing, and a cut below that
/// end waits for the next checkpoint. A journal left behind by a killed process is rolled back
/// (the file is restored and cut to the checkpoint's end) before the file is opened again. The
/// journal reaches the page cache before the overwrite does, which is all a killed process
/// needs; a power failure is not covered (no fsync). Every failure throws std::runtime_error
/// naming the file, a failed system call std::system_error with its error code.
/// A journal is rolled back only onto the file it was written for, as the killed process left
/// it: one found beside a file under its name belongs to it unless what the journal records of
/// the file says otherwise. A stamped file (see stamp) is told by its stamp and its bytes, so
/// the pair moved or copied elsewhere, or the file rewritten by a copy of itself, still rolls
/// back; a file without a stamp by its device and inode too. A journal that does not belong to
/// the file at its path now (another project, another version of this one, a file changed
/// afterwards or removed; a journal of an unknown format) is never removed: it is set aside as
/// "<file>.journal.stale" with a warning (takeSetAside tells it), and the file is used as it is.
/// A stamped file also carries a save mark (see JournalFormat): from the first change after a
/// checkpoint until the next one it says that a save is under way, so a file left halfway by a
/// killed writer is known as such also where its journal is gone (isSaveInterrupted); at the
/// checkpoint it says that this save is done.
class JournaledFile {
public:
  /// Opens the file with the open(2) flags. A read-only opening of a file with a journal left
  /// behind reads the checkpoint's state, the journal's old bytes over the file's, and changes
  /// neither; a journal that does not belong to the file is set aside (kept where it is when it
  /// cannot be moved) and the file read as it is. Opened read-only, writes throw and neither a
  /// cut nor a checkpoint touches the file.
  JournaledFile(const std::string& fileName, int openFlags);
  /// Closes the file and the journal; the journal file stays (see removeJournal).
  ~JournaledFile();
  JournaledFile(const JournaledFile&) = delete;
  JournaledFile& operator=(const JournaledFile&) = delete;

  int getHandle() const { return handle_; }
  /// The end of file as the program sees it.
  std::uint64_t getSize() const { return end_; }
  /// Bytes past the end read as zeros. Small reads (HDF5's metadata comes in pieces of a few
  /// hundred bytes, scattered over a few blocks) are served from blocks of the file kept in
  /// memory; every change of the file through this object updates them.
  void read(std::uint64_t offset, std::uint64_t size, void* buffer) const;
  /// True when read would answer the range's bytes as they lie in the file at getHandle(): no
  /// old bytes of a read-only opening and no held writes, and all of it below the end and on
  /// disk. Then a pread of the handle reads what read would, until the next change.
  bool readsAsStored(std::uint64_t offset, std::uint64_t size) const;
  /// Counts the calls that may change what read answers (writes, held ones too, and cuts).
  std::uint64_t getChangeCount() const { return changes_; }
  void write(std::uint64_t offset, std::uint64_t size, const void* buffer);
  /// Bytes below the checkpoint's end stay in the file until the next checkpoint.
  void truncate(std::uint64_t size);
  /// The file as it is now becomes the checkpoint; the journal is emptied.
  void checkpoint();
  /// Marks the save under way as done, as the file's last change before it closes: the file is
  /// whole without its journal. Nothing where no save is under way.
  void finishSave();
  /// Allocates the disk blocks of the range ahead of writes into it, between marks of the
  /// file's state; its size stays. Where the file system cannot, nothing else happens.
  void reserve(std::uint64_t offset, std::uint64_t size);
  /// The writes until endGroup (the pieces of one dataset write) share one pair of marks of the
  /// file's state instead of a pair each: killed among them, the file's size lies between the
  /// first mark's bounds and the first bytes of the group's first write are old or new. Old
  /// bytes still reach the journal before each write; a cut ends the group's marks.
  /// A gathering group also holds its small writes in memory until it ends (reads see them),
  /// then saves their old bytes in one journal write and writes runs of nearby pieces as one,
  /// the bytes between them rewritten as they are: a flush's thousands of scattered headers
  /// cost a few system calls instead of three apiece. Killed before its end, the file is as
  /// before the group. A failed write keeps what is held for the next try.
  void beginGroup(bool gather = false);
  void endGroup();

  /// Gives a new file its stamp, in the bytes HDF5 leaves to the program at its start (a user
  /// block): 16 random bytes that every copy of the file keeps and the file's journals name.
  /// Call it once, before the file's first checkpoint.
  void stamp();

  /// Copies a project file to a new name (written over). One without a user block (HDF5's
  /// superblock at its very start, as older versions wrote them) gets the 512 bytes of a new
  /// file's in front of its bytes, with a stamp of its own: HDF5 reads its superblock where it
  /// finds it, and the copy's journals know it wherever it goes. Throws std::system_error.
  static void copyStamped(const std::string& fileName, const std::string& copyName);
  /// "<file>.journal".
  static std::string getJournalName(const std::string& fileName);
  /// "<file>.journal.stale": where a journal that is not restored from goes ("….stale.2",
  /// "….stale.3" and so on when that name is taken: none is written over).
  static std::string getStaleJournalName(const std::string& fileName);
  /// Restores the file to its checkpoint from a journal left behind, then removes the journal;
  /// nothing when there is none. A journal that does not belong to the file restores nothing
  /// and is set aside. Call it holding the file's lock, before anything reads it.
  static void rollBack(const std::string& fileName);
  /// Sets aside a journal left beside a file that did not exist (one just created at its path);
  /// removes an empty one; nothing when there is none.
  static void setAsideJournal(const std::string& fileName);
  /// Why a journal was not restored from, and where it went.
  struct SetAside {
    std::string reason;
    /// Its name now; its own name when it could not be moved.
    std::string keptAs;
  };
  /// The latest journal of the file that this process set aside instead of restoring from, and
  /// forgets it; nothing when there was none since the last call.
  static std::optional<SetAside> takeSetAside(const std::string& fileName);
  /// Removes the journal of a file closed cleanly, or one a new file of that name must not meet.
  static void removeJournal(const std::string& fileName);
  /// True when the file's save mark says that a save was under way when its writer stopped and
  /// no journal beside it belongs to it: as it is, the file may be half written. A journal there
  /// that does not belong to it is set aside (takeSetAside tells it). Reads the file only; call
  /// it holding the file's lock, after rollBack where the file is opened for writing.
  static bool isSaveInterrupted(const std::string& fileName);
  /// The bytes of a stamped file's save mark, read through the descriptor; empty for a file
  /// without a stamp (whose bytes there are HDF5's).
  static std::string readSaveMark(int handle, const std::string& fileName);
  /// Puts the bytes of readSaveMark back where they differ, so that a file opened and closed
  /// without a change keeps its bytes. Only for a file closed whole whose journal is gone: the
  /// mark says "done" or what it said before, either is whole. Nothing for empty bytes.
  static void putSaveMarkBack(int handle, const std::string& fileName, const std::string& bytes);

  /// Test hook: the process kills itself (SIGKILL) right before its countth write from now
  /// (a journal or file write, a truncation, an emptying of the journal, a mark of the file's
  /// state in the journal); 0 never does.
  static void killBeforeWrite(std::uint64_t count);
  /// Test hook: the countth write from now fails as on a full disk (the write throws, nothing
  /// of it is written); 0 never does.
  static void failBeforeWrite(std::uint64_t count);
  /// Test hook: the countth write from now and every later one fail as on a disk that stays
  /// full; 0 never does (as failBeforeWrite(0)).
  static void failFromWrite(std::uint64_t count);
  /// Writes counted since the last killBeforeWrite, failBeforeWrite or failFromWrite.
  static std::uint64_t getWriteCount();

private:
  /// A block of the file as read last; bytes past its length lay past the file's end on disk.
  struct Block {
    std::uint64_t number = UINT64_MAX;
    std::size_t length = 0;
    std::vector<unsigned char> bytes;
  };
  /// Reads through the kept blocks; answers the bytes read (fewer only at the end on disk).
  std::size_t readThroughBlocks(std::uint64_t offset, std::size_t size, unsigned char* target) const;
  /// Drops the kept blocks that overlap the range.
  void forgetBlocks(std::uint64_t offset, std::uint64_t size);

  /// Saves the old bytes of the range's parts that lie below the checkpoint's end and are not
  /// saved yet. Where known holds the range's bytes as they are in the file, they are not read
  /// again; where records is given, the records are added to it, and the caller appends them
  /// and then marks them saved (markSaved).
  void save(std::uint64_t offset, std::uint64_t size, const unsigned char* known = nullptr,
            std::vector<unsigned char>* records = nullptr);
  /// Notes the range's parts below the checkpoint's end as saved.
  void markSaved(std::uint64_t offset, std::uint64_t size);
  /// Holds a small write of a gathering group.
  void gather(std::uint64_t offset, std::uint64_t size, const void* buffer);
  /// Writes what the gathering group holds: old bytes first, then the runs of pieces.
  void writeGathered();
  void appendToJournal(const std::vector<unsigned char>& bytes);
  /// Zeroes the bytes a waiting cut left between the end and the offset.
  void clearUpTo(std::uint64_t offset);
  /// Writes the bytes into the file between marks of its state in the journal.
  void writeFile(std::uint64_t offset, std::uint64_t size, const void* buffer);
  /// Writes the bytes into the file; one that fails may have written a part.
  void writeAt(std::uint64_t offset, std::uint64_t size, const void* buffer);
  /// Cuts the file to the size between marks of its state in the journal.
  void cutFile(std::uint64_t size);
  /// Writes the bytes between marks of their own, outside any group: the save mark.
  void writeAlone(std::uint64_t offset, std::uint64_t size, const void* buffer);
  /// Writes the mark of the save under way: begun, or done.
  void writeSaveMark(bool underWay);
  /// Throws unless the file was opened for writing.
  void requireWritable() const;
  /// Marks in the journal that the file is being changed: its size, should the change stop
  /// halfway, lies between the bounds; the probe holds the first bytes the change writes.
  /// Answers their checksum.
  std::uint32_t markChanging(std::uint64_t lowSize, std::uint64_t highSize, std::uint64_t probeOffset,
                             const void* probeBytes, std::uint32_t probeSize);
  /// Records the file's state after a completed change in the journal, with the checksum of
  /// the first bytes it wrote.
  void markChanged(std::uint64_t probeOffset, std::uint32_t probeSize, std::uint32_t probe);
  void putMark(std::size_t at, const unsigned char* bytes, std::size_t size);
  /// The checksum of the probe's bytes before a write.
  std::uint32_t probeOld(std::uint64_t offset, std::uint32_t size) const;
  /// Stores a mark that the file is changing.
  void putChanging(std::uint64_t lowSize, std::uint64_t highSize, std::uint64_t probeOffset, std::uint32_t probeSize,
                   std::uint32_t probeNew, std::uint32_t probeOld);
  /// A write inside a group: marks only for its first write, or when it grows past the bounds.
  void writeInGroup(std::uint64_t offset, std::uint64_t size, const void* buffer, std::uint32_t probeSize);
  /// Records the state after the group's writes so far; the next write marks again.
  void closeGroupMark();
  /// Keeps track of the bytes written from zerosFrom_ on; the others there are zeros.
  void touch(std::uint64_t offset, std::uint64_t size);
  /// Sends a large write to disk behind the writer and drops the pages of an older one.
  void writeBehind(std::uint64_t offset, std::uint64_t size);
  /// True when the range lies from zerosFrom_ on and holds nothing written since.
  bool isUntouched(std::uint64_t offset, std::uint64_t size) const;
  /// Forgets what was written from the offset on (the file was cut there).
  void untouchFrom(std::uint64_t offset);

  std::string fileName_;
  int handle_ = -1;
  bool readOnly_ = false;
  /// The number of the save under way; 0 before its first change.
  std::uint64_t saveNumber_ = 0;
  /// The stamp in the file; nothing for a file without one.
  std::optional<std::array<unsigned char, 16>> stamp_;
  std::uint64_t changes_ = 0;
  int journal_ = -1;
  /// The journal's header, mapped once it was first written.
  void* header_ = nullptr;
  /// Bytes in the journal; 0 until the first change after a checkpoint writes its header.
  std::uint64_t journalSize_ = 0;
  /// Number of the latest state mark in the journal.
  std::uint64_t markSequence_ = 0;
  /// The file's size on disk (a waiting cut keeps bytes past the end).
  std::uint64_t diskSize_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t checkpointEnd_ = 0;
  /// Ranges [first, second) saved since the checkpoint, disjoint, by start.
  std::map<std::uint64_t, std::uint64_t> saved_;
  /// Where the file ended on disk at the checkpoint: every byte from there on that no write
  /// since has touched is a zero.
  std::uint64_t zerosFrom_ = 0;
  /// Ranges [first, second) written from zerosFrom_ on since the checkpoint, disjoint and apart,
  /// by start. A new project is written there: its probes need not read the zeros back.
  std::map<std::uint64_t, std::uint64_t> touched_;
  /// Read-only opening over a journal left behind: the old bytes to read instead of the file's.
  std::map<std::uint64_t, std::vector<unsigned char>> oldBytes_;
  /// Kept blocks, in the slot of their number modulo the slot count; allocated when first used.
  mutable std::vector<Block> blocks_;
  /// Between beginGroup and endGroup.
  bool grouping_ = false;
  /// The group's changing mark is out: its bounds and probe (of the group's first write).
  bool groupMarked_ = false;
  std::uint64_t groupLow_ = 0;
  std::uint64_t groupHigh_ = 0;
  std::uint64_t groupProbeOffset_ = 0;
  std::uint32_t groupProbeSize_ = 0;
  std::uint32_t groupProbeNew_ = 0;
  std::uint32_t groupProbeOld_ = 0;
  /// The group's pieces written so far, and the latest.
  std::size_t groupPieces_ = 0;
  std::uint64_t groupPieceOffset_ = 0;
  std::uint64_t groupPieceSize_ = 0;
  /// Between beginGroup(true) and endGroup.
  bool gathering_ = false;
  /// The gathering group's writes not yet in the file, disjoint, by offset.
  std::map<std::uint64_t, std::vector<unsigned char>> gathered_;
  std::uint64_t gatheredBytes_ = 0;
  /// Large writes on their way to disk, oldest first: [offset, size).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> behind_;
};

}  // namespace tavri::ms::storage::hdf5
