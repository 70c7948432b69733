#pragma once

// Folder-private: the HDF5 file driver of project files. Include it only in this folder's .cpp
// files (it brings HDF5's C interface along).

#include <hdf5.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavri::ms::storage::hdf5 {

/// The HDF5 virtual file driver every HDF5File opens its file with: HDF5's plain POSIX
/// access (pread/pwrite, an flock lock, the sec2 driver's behaviour) over a JournaledFile, so a
/// process killed at any point, inside a flush too, leaves a file that rolls back to its last
/// checkpoint.
/// HDF5 1.10 refuses to close a file or dataset whose last writes fail, yet frees it and keeps
/// its identifier, which the next call on it or HDF5's exit handler then meets. The closes hold
/// back what the disk does not take (HoldingFailures), and the file's owner rolls it back.
class JournalingFileDriver {
public:
  /// What an open file holds back from its disk: once a change failed inside HoldingFailures,
  /// that change and every later one stay here, in their order, and reads of the file see them;
  /// nothing of the file reaches its disk any more. Kept by whoever asks after the file closes.
  struct HeldWrites {
    /// A write of the bytes at the offset, or a cut of the file there (no bytes).
    struct Change {
      std::uint64_t offset;
      std::vector<unsigned char> bytes;
      bool cut;
    };
    /// Set by the first held change.
    bool holding = false;
    /// The first held change failed on a full disk or quota.
    bool diskFull = false;
    /// Why the first change was held; empty where the opening holds every change, inside
    /// HoldingFailures or not.
    std::string failure;
    std::vector<Change> changes;
  };
  /// While one lives, a change (a write, a cut) made by the calling thread's HDF5 calls that
  /// fails is held back instead (see HeldWrites), and so is every change of a file that holds
  /// already. Outside, the changes of a file that holds fail.
  class HoldingFailures {
  public:
    HoldingFailures();
    ~HoldingFailures();
    HoldingFailures(const HoldingFailures&) = delete;
    HoldingFailures& operator=(const HoldingFailures&) = delete;
  };

  /// Sets the driver on the file access properties; registers it with HDF5 when needed (again
  /// after the library was closed).
  static herr_t use(hid_t fileAccess);
  /// The user block a new project file is created with: HDF5 leaves it to the program, and the
  /// journal keeps the file's stamp there (see JournaledFile::stamp).
  static constexpr hsize_t kUserBlockSize = 512;
  /// Gives the new file, created with that user block, its first stamp; call it before its
  /// first checkpoint. False (with an HDF5 error pushed) for a file of another driver or when
  /// the stamp cannot be written.
  static bool stamp(hid_t file);
  /// Makes the open file's present state its checkpoint; call it right after HDF5 flushed it.
  /// False (with an HDF5 error pushed) when the file was not opened with this driver or the
  /// journal cannot be emptied.
  static bool checkpoint(hid_t file);
  /// The writes of the open file until endGroup share one pair of marks in its journal (see
  /// JournaledFile::beginGroup, also for gather); nothing for a file of another driver.
  static void beginGroup(hid_t file, bool gather = false);
  static void endGroup(hid_t file);
  /// Allocates the blocks of the open file's range (see JournaledFile::reserve); nothing for a
  /// file of another driver.
  static void reserve(hid_t file, std::uint64_t offset, std::uint64_t size);
  /// Where the open file's bytes in the range are what HDF5 reads there (see
  /// JournaledFile::readsAsStored): the file's descriptor, valid while the file stays open, the
  /// count of its changes so far, and which journaled file it is; nothing otherwise, and for a
  /// file of another driver.
  struct StoredRange {
    int handle;
    std::uint64_t changes;
    const void* file;
  };
  static std::optional<StoredRange> findStoredRange(hid_t file, std::uint64_t offset, std::uint64_t size);
  /// Writes the bytes at the file address as the driver writes HDF5's (see JournaledFile::write);
  /// std::runtime_error for a file of another driver or a failed write.
  static void write(hid_t file, std::uint64_t offset, std::uint64_t size, const void* buffer);
  /// The open file's last close ends its save (see JournaledFile::finishSave) unless a change of
  /// it failed or was held: call it before a close whose writes are to stay and whose journal is
  /// removed after it. Nothing for a file of another driver.
  static void finishSaveOnClose(hid_t file);
  /// Flushes every file open with this driver and makes that its checkpoint; answers the names
  /// of those flushed whole. For the crash hook, before it closes the library.
  static std::vector<std::string> checkpointOpenFiles();

  /// The open file's held writes, also once it is closed; nullptr for a file of another driver.
  static std::shared_ptr<HeldWrites> getHeldWrites(hid_t file);
  /// The next opening of the file by this name holds every change from its first on in held,
  /// nothing reaches the disk; nullptr leaves the next opening as any.
  static void holdWritesOfOpening(const std::string& fileName, std::shared_ptr<HeldWrites> held);
  /// H5Dclose and H5Fclose inside HoldingFailures.
  static herr_t closeDataSet(hid_t dataSet);
  static herr_t closeFile(hid_t file);
  /// The calling thread holds failing changes from now on, for HDF5's exit handler, which closes
  /// what is still open after every destructor of the program has run.
  static void holdFailuresFromNowOn();
};

}  // namespace tavri::ms::storage::hdf5
