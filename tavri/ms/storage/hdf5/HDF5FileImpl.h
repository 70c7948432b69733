#pragma once

// Folder-private: the state HDF5File's .cpp files share. Include it only in this folder.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Handle.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"

namespace tavri::utils {
class FileLock;
}

namespace tavri::ms::storage::hdf5 {

struct HDF5File::Impl {
  /// The LZ4 filter of the HDF5 filter registry.
  static constexpr H5Z_filter_t kLz4Filter = 32004;

  std::string fileName;
  int lockHandle = -1;
  bool createdHere = false;
  bool readOnly = false;
  /// Opened for writing by HDF5 but read-only to its users until accepted (Access::Checked).
  bool checked = false;
  /// The journal beside the file that the opening set aside instead of restoring from.
  std::optional<JournaledFile::SetAside> setAside;
  /// The save mark as the file had it when opened for writing, put back by a clean close.
  std::string saveMarkAtOpening;
  /// The access properties of a read-only open, for reopening for writing.
  Hdf5Handle accessList;
  /// The creation list of contiguous datasets (fill never, allocation late), made at first use.
  Hdf5Handle plainCreation;
  /// The same for compact datasets (their data inside their header), made at first use.
  Hdf5Handle compactCreation;
  /// The extent of one element, made at first use.
  Hdf5Handle oneElement;
  /// Fixed-length strings (NUL-terminated) of the lengths up to a few hundred, by their length,
  /// each made at first use by a write or a read of tags: nearly every tag and link is one.
  std::vector<Hdf5Handle> shortStringTypes;
  /// Longer ones, the latest used first.
  struct KeptStringType {
    std::size_t length;
    Hdf5Handle handle;
  };
  std::vector<KeptStringType> stringTypes;
  std::shared_ptr<utils::FileLock> lock;
  Hdf5Handle file;
  /// What the file's driver holds back from the disk (see JournalingFileDriver::HeldWrites).
  std::shared_ptr<JournalingFileDriver::HeldWrites> held;
  std::uint16_t operationCounter = 0;
  /// The logs of tag writes still kept by their readers (noteTagWrites).
  std::vector<std::weak_ptr<TagWrites>> tagWriteLogs;
  /// The logs of structure writes still kept by their readers (noteStructureWrites).
  std::vector<std::weak_ptr<StructureWrites>> structureWriteLogs;
  mutable std::recursive_mutex mutex;
  /// A descriptor of its own of the file HDF5 has open, for reads beside HDF5 (readRowsBeside):
  /// a reader keeps it open while it reads, whatever happens to HDF5's meanwhile.
  struct BesideHandle {
    int handle = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    BesideHandle() = default;
    BesideHandle(const BesideHandle&) = delete;
    BesideHandle& operator=(const BesideHandle&) = delete;
    ~BesideHandle();
  };
  mutable std::shared_ptr<const BesideHandle> besideHandle;
  bool compression = false;
  std::uint64_t chunkRows = 2048;
  std::uint64_t chunkColumns = 128;
  FreeSpaceProvider freeSpace;
  std::vector<std::weak_ptr<Hdf5DataSet::State>> dataSets;
  /// A group opened by its path and kept open, most recently used first.
  struct KeptGroup {
    Hdf5Path path;
    Hdf5Handle handle;
  };
  /// The groups whose members were reached last: a run of calls on the members of a few groups
  /// (the links of one value, the regions below one parent) then looks up the member alone,
  /// not every group on its path again. Dropped by every unlink and move, and before the file closes.
  mutable std::vector<KeptGroup> keptGroups;

  /// Writes that share one pair of marks in the file's journal (the pieces of one dataset write,
  /// the writes of one flush); every write still saves its old bytes first. Closed on the way
  /// out of a failed write too. A gathering group writes its small pieces at its end (see
  /// JournaledFile::beginGroup).
  class WriteGroup {
  public:
    explicit WriteGroup(hid_t file, bool gather = false);
    ~WriteGroup();
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;
    /// Throws what the group's closing mark met (Hdf5Exception, DiskFullException); so does the
    /// constructor for its opening mark.
    void end();

  private:
    hid_t file_;
    bool open_ = true;
  };

  Impl();
  ~Impl();

  hid_t id() const { return file.get(); }

  // Lifecycle, locking and structure (HDF5File.cpp).
  /// Lets HDF5 find filter plug-ins beside the program too; warns once when LZ4 is missing;
  /// lets HDF5 keep what it frees for reuse until the next collection.
  static void setUpLibraryOnce();
  void takeLock(int flags);
  void releaseLock();
  /// Undoes a failed construction: the lock goes, and so does a file this object created; an
  /// existing file is rolled back to how it was found.
  void abandon();
  /// Closes the HDF5 file; false when HDF5 failed. Removes the journal after a whole close; a
  /// file whose last writes the disk did not take goes back to its last checkpoint instead.
  bool closeFile();
  /// Rolls the closed file back to its last checkpoint and clears the mark of the writer there;
  /// where it cannot, the journal stays for the next opening.
  void restoreCheckpoint(const std::string& failure);
  void openExisting(hid_t access);
  /// Makes the file as HDF5 opened it for writing its checkpoint; undoes the opening and throws
  /// where it cannot.
  void startWriting();
  /// The file's save mark as it is now (see JournaledFile::readSaveMark); empty where it cannot
  /// be read.
  std::string readSaveMarkAtOpening() const;
  /// See HDF5File::throwIfJournalSetAside.
  void throwIfJournalSetAside(const std::string& failure) const;
  /// Opens the file with the flags; clears the mark of a writer that died (in memory only when
  /// reading) unless the file is checked.
  Hdf5Handle openFile(hid_t access, unsigned flags);
  /// Closes or reopens every dataset still open through this file.
  std::vector<std::shared_ptr<Hdf5DataSet::State>> closeDataSets();
  void reopenDataSets(const std::vector<std::shared_ptr<Hdf5DataSet::State>>& dataSets);
  void createNew(hid_t access);
  /// Counts a data operation; every 65,536th flushes, also in the middle of a long run of writes.
  void count();
  void flush();
  /// HDF5 writes everything, then the file as it is becomes the checkpoint; false when either failed.
  bool flushAndCheckpoint();
  void checkFreeSpace(std::uint64_t bytes) const;
  /// Notes a write of the tags of the path in every log still kept.
  void noteTagWrite(const Hdf5Path& path);
  /// Notes a structure write at the path in every log still kept.
  void noteStructureWrite(const Hdf5Path& path);
  Hdf5Handle openObject(const Hdf5Path& path) const;
  /// Where a member of the path's group is found by its last id alone: the kept group that holds
  /// it, or the file with the whole path. The name is what to pass along with the location.
  struct MemberLocation {
    hid_t location;
    std::string name;
  };
  MemberLocation locate(const Hdf5Path& path) const;
  /// Closes the kept groups; a name they were opened by may now lead elsewhere or nowhere.
  void forgetKeptGroups() const;
  /// Type and hard-link count of the object.
  H5O_info_t objectInfo(const Hdf5Path& path) const;
  std::vector<Hdf5Id> children(const Hdf5Path& path, bool groups, bool datasets, const std::string& operation) const;

  // Datasets (HDF5FileData.cpp).
  bool isDataSetAt(const Hdf5Path& path) const;
  /// Opens the dataset; refuses one whose compression filter HDF5 cannot load.
  Hdf5Handle openDataSet(const Hdf5Path& path, const std::string& operation, hid_t access = H5P_DEFAULT) const;
  /// The same for the object at the address, found without a walk down; the path names it in
  /// errors. An invalid handle when the object is no dataset.
  Hdf5Handle openDataSetAt(haddr_t address, const Hdf5Path& path, const std::string& operation) const;
  /// Opens the dataset at the path, or creates it by the program's chunking rules; compact
  /// (for a few bytes only) unless it gets chunks.
  /// Where created is given, the caller expects a new name: the creation itself finds out that the
  /// name is taken (then the dataset is opened and created is false), no lookup before it.
  Hdf5Handle createDataSet(const Hdf5Path& path, hid_t fileType, const std::vector<std::uint64_t>& extent,
                           const std::string& operation, bool compact = false, bool* created = nullptr);
  Hdf5DataSet adopt(Hdf5Handle dataSet, const Hdf5Path& path, Hdf5Handle access = Hdf5Handle());
  /// The identifier of a dataset opened through this file and still open.
  hid_t dataSetId(const Hdf5DataSet& dataSet, const std::string& operation) const;

  // Attributes (HDF5FileStrings.cpp).
  /// A kept string type of that length, or a negative id where HDF5 refused the length (an empty
  /// text) or, with padFailed set, the padding.
  hid_t stringType(std::size_t length, bool& padFailed);
  /// The type a tag of that length is written with, kept for reading; a negative id for a length
  /// of 0 or beyond the kept ones.
  hid_t writtenTagType(std::size_t length);
  /// The kept extent of one element; a negative id where HDF5 could not make it.
  hid_t oneElementSpace();
  /// Gives the object a tag of that name, stored as it is, where it has none yet; false, with
  /// nothing written, where the object has one already or cannot be reached.
  bool addNewTag(const Hdf5Path& path, const std::string& name, const std::string& value);
  /// The raw value of the attribute, empty when there is none, nothing when it is not one string.
  std::optional<std::string> readAttribute(const Hdf5Path& path, const std::string& name) const;

  // Typed data (HDF5FileData.cpp, the only user).
  template <typename T>
  void readFirst(const Hdf5Path& path, T& value) const;
  template <typename T>
  void writeElements(const Hdf5Path& path, DataType fileType, const T* values, std::uint64_t count,
                     const std::string& operation);
  template <typename Container>
  void readElements(const Hdf5Path& path, Container& values, const std::string& operation) const;
  template <typename T>
  void readMatrix(const Hdf5Path& path, boost::numeric::ublas::matrix<T>& matrix) const;
  template <typename T>
  void writeMatrix(const Hdf5Path& path, DataType fileType, const boost::numeric::ublas::matrix<T>& matrix);
  template <typename T>
  void readBlock(const Hdf5DataSet& handle, boost::numeric::ublas::matrix<T>& matrix, std::uint64_t firstRow,
                 std::uint64_t lastRow, std::uint64_t firstColumn, std::uint64_t lastColumn) const;
};

}  // namespace tavri::ms::storage::hdf5
