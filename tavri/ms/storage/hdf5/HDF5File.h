#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // for the matrix and vector types of the typed operations

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavri/ms/storage/hdf5/Hdf5DataSet.h"
#include "tavri/ms/storage/hdf5/Hdf5Id.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

class Hdf5Handle;

/// The project file. Opens or creates one HDF5 file, holds a whole-file lock on it for its
/// lifetime, serialises every call behind one recursive mutex, creates datasets with the
/// program's chunking and compression rules, reads and writes typed data, strings and tags,
/// flushes every 65,536 counted operations and refuses writes the disk cannot hold.
/// Every failure, the HDF5 library's included, is an Hdf5Exception.
/// A process killed at any moment, in the middle of a flush too, leaves the file as it was after
/// its last completed flush (or as it was opened): the next opening rolls back the undo journal
/// "<file>.journal" that lies beside the file while it is open for writing; a clean close
/// removes it. The journal does not survive a power failure the file's writes did not. A new
/// file has a user block of 512 bytes, where the journal keeps a stamp that finds the file's
/// journal also after the pair was moved or copied (see JournaledFile).
class HDF5File {
public:
  /// Element type of a dataset in the file.
  enum class DataType { Int32, UInt64, Float, Double, Char };
  /// How doubles are kept in the file.
  enum class FloatStorage { Double, Float };
  /// Free bytes for the user on the volume of a file; replaceable for other media and tests.
  using FreeSpaceProvider = std::function<std::uint64_t(const std::string& fileName)>;

  using IntMatrix = boost::numeric::ublas::matrix<std::int32_t>;
  using FloatMatrix = boost::numeric::ublas::matrix<float>;
  using DoubleMatrix = boost::numeric::ublas::matrix<double>;
  using DoubleVector = boost::numeric::ublas::vector<double>;

  /// How an existing file is opened.
  enum class Access {
    ReadWrite,
    ReadOnly,
    /// For writing, yet nothing of it changes until reopenForWriting accepts it: until then it
    /// reads as ReadOnly does (isReadOnly is true, flushes write nothing) and closing restores
    /// every byte of the file as it was found. Refused (Hdf5Exception) where a read-only opening
    /// would leave the file as it is but this one could not: a journal lies beside the file, a
    /// writer's mark is on it, the user may not write it. Its metadata read while checking
    /// serves the writes after the acceptance, which a reopening would read again.
    Checked
  };

  /// Opens an existing file (whatever the create flag), or creates a missing one when the flag
  /// is set. The name is UTF-8. Throws FileNotFoundException (missing, no create flag; nothing
  /// is created), NotHdf5Exception, FileLockedException (held by another process or another
  /// HDF5File of this process), JournalSetAsideException (HDF5 cannot open a file whose journal
  /// was set aside) or Hdf5Exception.
  HDF5File(const std::string& fileName, bool create);
  /// Opens an existing file. Read-only, nothing is written to the file until reopenForWriting,
  /// also when a program that died while writing left it marked as open: the mark is then
  /// ignored, not cleared. The whole-file lock is taken for writing where the user may write.
  /// Writes are refused with Hdf5Exception. Throws as the other constructor without the flag.
  HDF5File(const std::string& fileName, Access access);
  /// Closes the file, every dataset still open through it, then releases the lock.
  ~HDF5File();
  HDF5File(const HDF5File&) = delete;
  HDF5File& operator=(const HDF5File&) = delete;

  // Structure.
  /// True when a link of that name exists; false also when a group on the way is missing.
  bool hasElement(const Hdf5Path& path) const;
  bool isGroup(const Hdf5Path& path) const;
  /// Number of hard links to the object.
  std::uint32_t getReferenceCount(const Hdf5Path& path) const;
  /// The parent group must exist and the name must be free.
  void createGroup(const Hdf5Path& path);
  /// A hard link at linkPath to the object at target.
  void link(const Hdf5Path& target, const Hdf5Path& linkPath);
  void move(const Hdf5Path& from, const Hdf5Path& to);
  /// Deep copy (a group with all members, data and attributes) to a new name in this file.
  void copy(const Hdf5Path& from, const Hdf5Path& to);
  /// Unlinks the path; a group linked only here loses its members first, a group that is also
  /// linked elsewhere keeps them.
  void remove(const Hdf5Path& path);
  /// Names of the member groups and datasets, in name order.
  std::vector<Hdf5Id> getChildElements(const Hdf5Path& path) const;
  std::vector<Hdf5Id> getChildGroups(const Hdf5Path& path) const;
  std::vector<Hdf5Id> getChildDatasets(const Hdf5Path& path) const;
  /// Names of every hard-linked member, in name order, without looking at the members (cheaper
  /// than the lists above, which read each member's header).
  std::vector<Hdf5Id> getChildLinks(const Hdf5Path& path) const;

  /// One group met by walkGroups.
  struct GroupVisit {
    Hdf5Path path;
    /// Every tag with its value, as getTagValues reads it.
    std::map<std::string, std::string> tags;
    /// The member groups, in name order.
    std::vector<Hdf5Id> childGroups;
    /// The member datasets, in name order.
    std::vector<Hdf5Id> childDataSets;
    /// The hard links to the group: more than one when it is also met elsewhere.
    std::uint32_t links = 1;
  };
  /// Visits the group at the path and every group below it, breadth first, members in name
  /// order; a group linked from several places is met once per path. The walk goes below a
  /// group only when its visit answers true. Each group is opened from
  /// its address rather than its path, so the walk takes time linear in the number of groups
  /// however deep they nest. A hard link back to a group on its own path (a group that would be
  /// its own descendant) throws Hdf5Exception "HDF5File::walkGroups : <link> links back to
  /// <group>" before the group holding the link is visited. The visit may take what it keeps of
  /// the group (its tags) out of it: the walk has no further use for it.
  /// Tags the caller already holds for the group at a path, or none: the walk reads them then.
  using KnownTags = std::function<const std::map<std::string, std::string>*(const Hdf5Path& path)>;
  /// Groups the walk passes over: neither opened nor visited, nor anything below them.
  using PassOver = std::function<bool(const Hdf5Path& path)>;
  /// Members the caller knows to be datasets by the tags of their group and their name: listed
  /// among the group's datasets without a look at them.
  using KnownDataSets =
      std::function<bool(const std::map<std::string, std::string>& tags, const std::string& member)>;
  void walkGroups(const Hdf5Path& path, const std::function<bool(GroupVisit&)>& visit,
                  const KnownTags& knownTags = {}, const PassOver& passOver = {},
                  const KnownDataSets& knownDataSets = {}) const;

  // Datasets.
  /// The decompressed chunks of a dataset that stay in memory between reads.
  enum class ChunkCache {
    File,      ///< as many as the file's chunk cache holds
    LastChunk  ///< the chunk read last, no more
  };
  /// Refuses a dataset whose compression filter HDF5 cannot load.
  Hdf5DataSet openDataSet(const Hdf5Path& path, ChunkCache cache = ChunkCache::File);
  /// Opens the dataset at the path, or creates it: fill time never, allocation late; with
  /// compression on, chunks of at most chunk rows x chunk columns with the LZ4 filter.
  Hdf5DataSet createDataSet2D(const Hdf5Path& path, DataType fileType, std::uint64_t rows, std::uint64_t columns);
  /// The same in one dimension; above 100,000 elements always one LZ4-compressed chunk.
  Hdf5DataSet createDataSet1D(const Hdf5Path& path, DataType fileType, std::uint64_t count);
  /// (rows, columns); a one-dimensional dataset is one column.
  std::pair<std::uint64_t, std::uint64_t> getDimensions(const Hdf5Path& path) const;
  std::pair<std::uint64_t, std::uint64_t> getDimensions(const Hdf5DataSet& dataSet) const;
  std::uint64_t getNumberOfElements(const Hdf5Path& path) const;
  /// True when the dataset has at least one filter.
  bool isCompressed(const Hdf5DataSet& dataSet) const;

  // Typed data. Reads resize their output to the dataset; writes reuse an existing dataset of
  // the same name, which must then hold as many elements as the data.
  /// The first element of the dataset.
  void readValue(const Hdf5Path& path, std::int32_t& value) const;
  void readValue(const Hdf5Path& path, double& value) const;
  void readValue(const Hdf5Path& path, std::uint64_t& value) const;
  void writeValue(const Hdf5Path& path, std::int32_t value);
  void writeValue(const Hdf5Path& path, double value);
  void writeValue(const Hdf5Path& path, std::uint64_t value);

  void readVector(const Hdf5Path& path, std::vector<std::uint64_t>& values) const;
  void readVector(const Hdf5Path& path, std::vector<double>& values) const;
  void readVector(const Hdf5Path& path, DoubleVector& values) const;
  void writeVector(const Hdf5Path& path, const std::vector<std::uint64_t>& values);
  void writeVector(const Hdf5Path& path, const std::vector<double>& values,
                   FloatStorage storage = FloatStorage::Double);
  void writeVector(const Hdf5Path& path, const DoubleVector& values, FloatStorage storage = FloatStorage::Double);

  /// Row-major; a one-dimensional dataset reads as one column.
  void readMatrix(const Hdf5Path& path, IntMatrix& matrix) const;
  void readMatrix(const Hdf5Path& path, DoubleMatrix& matrix) const;
  /// Checks the free space first (a seventh of the raw size while compression is on).
  void writeMatrix(const Hdf5Path& path, const IntMatrix& matrix);
  void writeMatrix(const Hdf5Path& path, const DoubleMatrix& matrix, FloatStorage storage = FloatStorage::Double);

  /// The rectangle [firstRow, lastRow] x [firstColumn, lastColumn]; a last index of
  /// UINT64_MAX means the dataset's last row or column.
  void readBlock(const Hdf5DataSet& dataSet, FloatMatrix& matrix, std::uint64_t firstRow, std::uint64_t lastRow,
                 std::uint64_t firstColumn, std::uint64_t lastColumn) const;
  void readBlock(const Hdf5DataSet& dataSet, DoubleMatrix& matrix, std::uint64_t firstRow, std::uint64_t lastRow,
                 std::uint64_t firstColumn, std::uint64_t lastColumn) const;
  /// Reads the whole rows [firstRow, lastRow] of a two-dimensional dataset of single-precision
  /// values into target (row after row) with pread, outside this file's mutex, so that several
  /// threads read at once. False, with target's contents unspecified, where that cannot be done
  /// safely: the dataset is not stored contiguously and unfiltered as this processor's floats
  /// in this file, the rows lie outside it, the file's bytes there are not yet what HDF5 reads (a
  /// journal read over them, writes held back), or the file changed while they were read. The
  /// caller then reads through readBlock. The rows must hold `columns` values.
  bool readRowsBeside(const Hdf5DataSet& dataSet, std::uint64_t firstRow, std::uint64_t lastRow, std::uint64_t columns,
                      float* target) const;
  /// Writes the matrix at (firstRow, firstColumn); it must fit inside the dataset. Checks the
  /// free space first (a seventh of the raw size for a compressed dataset).
  void writeBlock(const Hdf5DataSet& dataSet, const FloatMatrix& matrix, std::uint64_t firstRow,
                  std::uint64_t firstColumn);
  /// The same for rows x columns values held row by row at values.
  void writeBlock(const Hdf5DataSet& dataSet, const float* values, std::uint64_t rows, std::uint64_t columns,
                  std::uint64_t firstRow, std::uint64_t firstColumn);

  /// Allocates the disk blocks of a contiguous dataset's storage ahead of its writes (buffered
  /// writes into allocated blocks skip reserving each one); nothing for a dataset with chunks
  /// or without storage yet, or where the file system cannot. The file's size stays.
  void reserveSpace(const Hdf5DataSet& dataSet);
  /// Bytes of an uncompressed, contiguous dataset whose storage is placed (after its first
  /// write): size bytes from bytes, at offset bytes into the dataset.
  struct DataSetBytes {
    std::uint64_t offset;
    std::uint64_t size;
    const void* bytes;
  };
  /// Where the dataset's contiguous storage starts in the file; Hdf5Exception for a dataset with
  /// chunks or without storage yet.
  std::uint64_t getStorageOffset(const Hdf5DataSet& dataSet) const;
  /// Writes the pieces into the dataset straight through the file's driver, as HDF5 writes raw
  /// data (no copy on the way), sharing one pair of marks in the journal; checks the free space
  /// first. Hdf5Exception for a dataset with chunks or without storage, or a piece beyond it.
  void writeDataSetBytes(const Hdf5DataSet& dataSet, const std::vector<DataSetBytes>& pieces);

  /// The bytes of a dataset of 8-bit characters.
  void readChars(const Hdf5Path& path, std::vector<char>& bytes) const;
  /// A new dataset of 8-bit characters.
  void writeChars(const Hdf5Path& path, const char* bytes, std::uint64_t size);

  // Strings and tags.
  /// The text of a one-element string dataset, one trailing NUL dropped.
  std::string getString(const Hdf5Path& path) const;
  /// The text of every dataset of the group as getString reads it, in name order; each opened
  /// from its link, so that many members cost no search by name each.
  std::vector<std::pair<Hdf5Id, std::string>> getStrings(const Hdf5Path& group) const;
  /// Answers the text a member's name alone tells, or nothing.
  using KnownText = std::function<std::optional<std::string>(const std::string& name)>;
  /// The same, except that a member whose name tells its text is not read: its text is the
  /// answer of known, unchecked (a group of that name counts too).
  std::vector<std::pair<Hdf5Id, std::string>> getStrings(const Hdf5Path& group, const KnownText& known) const;
  /// A one-element fixed-length string dataset of exactly the text's length; an empty text is
  /// refused ("HDF5File::setString : Unable to set string size<path>").
  void setString(const Hdf5Path& path, const std::string& text);
  /// The raw value of an attribute; empty when there is none.
  std::string getAttribute(const Hdf5Path& path, const std::string& name) const;
  /// The value of a tag, a long value read from its linked string dataset.
  std::string getTag(const Hdf5Path& path, const std::string& name) const;
  /// Names of all attributes of the object, in name order.
  std::vector<std::string> getTags(const Hdf5Path& path) const;
  /// Every tag of the object with its value, as getTag reads it, from one opening of the object.
  std::map<std::string, std::string> getTagValues(const Hdf5Path& path) const;
  bool hasTag(const Hdf5Path& path, const std::string& name) const;
  /// Replaces the tag; an empty value removes it. Values over 32,000 bytes, and values that
  /// begin with the link prefix, live in a string dataset under the root that the tag links to.
  void setTag(const Hdf5Path& path, const std::string& name, const std::string& value);
  /// Deletes the tag and the string dataset it links to.
  void removeTag(const Hdf5Path& path, const std::string& name);
  /// The last ids of the paths whose tags were written.
  using TagWrites = std::unordered_set<std::string>;
  /// A new log for a reader that keeps tags in memory: from now on, until it is let go, it notes
  /// the last id of every path whose tags setTag or removeTag write, also when the write fails.
  std::shared_ptr<TagWrites> noteTagWrites();
  /// The ids the log has noted since the last call, each once; the log starts empty again.
  TagWrites takeTagWrites(const std::shared_ptr<TagWrites>& log);
  /// The paths where groups or links were made, moved, copied to or removed.
  using StructureWrites = std::vector<Hdf5Path>;
  /// A new log for a reader that keeps an index of the groups: from now on, until it is let go,
  /// it notes every path that createGroup, link (both ends), move (both ends), copy (its copy)
  /// and remove touch, also when the call fails.
  std::shared_ptr<StructureWrites> noteStructureWrites();
  /// The paths the log has noted since the last call, in order; the log starts empty again.
  StructureWrites takeStructureWrites(const std::shared_ptr<StructureWrites>& log);

  // Housekeeping.
  /// Throws Hdf5Exception "Disk full, Available: <n>MB, Needed: <x>MB" when 1.1 x bytes do
  /// not fit on the volume of the file.
  void checkFreeSpace(std::uint64_t bytes) const;
  /// Counts a data operation; every 65,536th flushes the file and collects free lists.
  void countOperation();
  void flushAndCollect();
  std::string getFileName() const;
  /// 0 (and an error in the log) when HDF5 cannot tell.
  std::uint64_t getFileSize() const;
  /// True while the file name still leads to the file open here; false once that file was
  /// removed, moved away or replaced at its name: it stays readable and writable through this
  /// object, but what is written then is lost with it when it closes.
  bool isAtItsPath() const;
  /// Throws JournalSetAsideException when the opening set aside a journal beside the file that
  /// did not belong to it instead of restoring from it, and logs the failure; nothing otherwise.
  /// For a caller that finds the file cannot be used as it is (the failure says why).
  void throwIfJournalSetAside(const std::string& failure) const;
  /// Writes everything (a flush), then copies the open file as it is now, through its open
  /// handle, into a new file at the name, also when the file's own name leads nowhere anymore.
  /// The copy opens as a file closed cleanly. Refused (Hdf5Exception) for a file read-only here
  /// and for a name that leads to this very file; a copy that fails halfway is removed.
  void saveCopy(const std::string& copyName);

  // Settings for datasets created afterwards.
  void setCompression(bool on);
  void setChunkRows(std::uint64_t rows);
  void setChunkColumns(std::uint64_t columns);
  void setFreeSpaceProvider(FreeSpaceProvider provider);

  /// The mutex every operation holds; callers may hold it around several operations.
  std::recursive_mutex& getMutex() const;

  /// True when opened read-only (or checked) and not reopened for writing.
  bool isReadOnly() const;
  /// Opens a read-only file for reading and writing; its open datasets stay usable. Nothing
  /// happens when it is writable already; a checked file is accepted as it is, with nothing
  /// closed. Throws Hdf5Exception when the file cannot be opened for writing; it then stays
  /// open read-only.
  void reopenForWriting();

private:
  struct Impl;
  HDF5File(const std::string& fileName, bool create, Access mode);
  /// The tags of an open object with their values, long values read from their datasets.
  std::map<std::string, std::string> readTagValues(const Hdf5Handle& object, const std::string& operation,
                                                   const Hdf5Path& where) const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace tavri::ms::storage::hdf5
