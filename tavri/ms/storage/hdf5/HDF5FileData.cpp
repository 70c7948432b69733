/*
 * Creates, opens, reads and writes the datasets of one HDF5 file. Public methods take the file's
 * mutex through Hdf5FileCall, then hand path and data to Impl helpers, which open or create the
 * dataset, check its filters and move the values. Long-lived datasets go through adopt, which ties
 * their state to this file; later calls turn such a handle back into an HDF5 id with dataSetId.
 * Block and raw byte writes run inside a WriteGroup that brackets them for the journaling driver.
 * readRowsBeside is the exception to the locking: it reads outside the mutex and checks afterwards
 * that nothing changed.
 */
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "tavri/ms/storage/hdf5/HDF5FileImpl.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5FileSupport.h"
#include "tavri/ms/storage/hdf5/JournalFormat.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"

// Datasets of the project file: creation by the chunking rules, typed values, vectors,
// matrices, blocks and raw characters.

namespace tavri::ms::storage::hdf5 {
namespace {

// Used by createDataSet with a strict comparison, for one dimension only: 100000 elements stay
// contiguous, while 100001 become a single chunk of 100001 elements that passes through the LZ4
// filter, whatever the compression flag says.
constexpr std::uint64_t kHDF5FileSingleChunkAbove = 100000;

// Gives the type a dataset has in the file. The ids are HDF5's own predefined types, so callers
// must not close them. A value outside the enumeration falls through the switch and throws.
hid_t hdf5FileNativeType(HDF5File::DataType type) {
  switch (type) {
    case HDF5File::DataType::Int32:
      return H5T_NATIVE_INT32;
    case HDF5File::DataType::UInt64:
      return H5T_NATIVE_ULLONG;
    case HDF5File::DataType::Float:
      return H5T_NATIVE_FLOAT;
    case HDF5File::DataType::Double:
      return H5T_NATIVE_DOUBLE;
    case HDF5File::DataType::Char:
      return H5T_NATIVE_CHAR;
  }
  throw Hdf5Exception("HDF5File : Unknown data type " + std::to_string(static_cast<int>(type)));
}

// Bytes of one stored element, for estimating the space a matrix needs before anything is created.
// The sizes have to agree with the types hdf5FileNativeType returns.
std::uint64_t hdf5FileElementSize(HDF5File::DataType type) {
  switch (type) {
    case HDF5File::DataType::Int32:
    case HDF5File::DataType::Float:
      return 4;
    case HDF5File::DataType::UInt64:
    case HDF5File::DataType::Double:
      return 8;
    case HDF5File::DataType::Char:
      return 1;
  }
  // Reached only by a value outside the enumeration. It counts the largest size, and in
  // writeMatrix hdf5FileNativeType then throws for the same value.
  return 8;
}

// Maps a C++ element type to the type HDF5 sees in memory; HDF5 converts between it and the type
// in the file during the transfer. The general template has no body, so using an element type
// without a specialization below fails at link time. A new element type needs its own
// specialization.
template <typename T>
hid_t hdf5FileMemoryType();
template <>
hid_t hdf5FileMemoryType<std::int32_t>() {
  return H5T_NATIVE_INT32;
}
template <>
hid_t hdf5FileMemoryType<std::uint64_t>() {
  return H5T_NATIVE_UINT64;
}
template <>
hid_t hdf5FileMemoryType<float>() {
  return H5T_NATIVE_FLOAT;
}
template <>
hid_t hdf5FileMemoryType<double>() {
  return H5T_NATIVE_DOUBLE;
}

// Float storage halves the bytes of doubles at the price of precision: HDF5 converts on writing,
// so 0.1 comes back as about 0.1000000015.
HDF5File::DataType hdf5FileDoubleType(HDF5File::FloatStorage storage) {
  return storage == HDF5File::FloatStorage::Float ? HDF5File::DataType::Float : HDF5File::DataType::Double;
}

// A result of 0 means the filter is missing and a negative one that the question failed; both are
// refused, before data is touched.
void hdf5FileRequireFilter(H5Z_filter_t filter, const Hdf5Path& path, const std::string& operation) {
  if (H5Zfilter_avail(filter) <= 0) {
    throw Hdf5Exception("HDF5File::" + operation + " : Compression filter " + std::to_string(filter) + " of dataset " +
                        path.toString() +
                        " is not available (HDF5 filter plug-in missing); its data cannot be read or written");
  }
}

// Without its filter HDF5 would hand out empty data and report success.
void hdf5FileCheckFilters(hid_t dataSet, const Hdf5Path& path, const std::string& operation) {
  // The creation properties of an open dataset list its filters in the order they are applied. One
  // missing filter is enough to make the dataset unusable, so the loop asks for them all and the
  // first that is missing throws.
  const Hdf5Handle properties(H5Dget_create_plist(dataSet), H5Pclose);
  if (!properties.valid()) {
    throwHdf5Failure("HDF5File::" + operation + " : Cannot read the properties of " + path.toString());
  }
  const int filters = H5Pget_nfilters(properties.get());
  for (int i = 0; i < filters; ++i) {
    unsigned flags = 0;
    std::size_t values = 0;
    unsigned config = 0;
    // Zero lengths and null buffers tell HDF5 to copy neither parameters nor name; only the
    // filter's number is wanted.
    const H5Z_filter_t filter =
        H5Pget_filter2(properties.get(), static_cast<unsigned>(i), &flags, &values, nullptr, 0, nullptr, &config);
    if (filter < 0) throwHdf5Failure("HDF5File::" + operation + " : Cannot read the filters of " + path.toString());
    hdf5FileRequireFilter(filter, path, operation);
  }
}

// Access properties with a chunk cache of one slot and the bytes. Keeping many large chunks
// costs more than decompressing one again: each kept chunk takes memory never touched before, a
// page fault per 4 KiB (about 20 ms for 6.4 MB on a virtual machine), where a chunk decompressed
// again reuses the memory of the last one. One slot: the next chunk read takes its place.
Hdf5Handle hdf5FileChunkCacheAccess(std::size_t bytes, const Hdf5Path& path) {
  // The last argument, 1.0, lets HDF5 drop fully read or written chunks first. With 0 bytes no
  // chunk fits, so none is kept between two calls; to keep one, bytes must be at least the size of
  // a decompressed chunk.
  Hdf5Handle access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
  if (!access.valid() || H5Pset_chunk_cache(access.get(), 1, bytes, 1.0) < 0) {
    throwHdf5Failure("HDF5File::openDataSet : Cannot set the chunk cache of " + path.toString());
  }
  return access;
}

// For a dataset opened to be read whole or looked at, and closed again: no chunk is read twice,
// and the file's cache would first clear a slot array of 8 MB (fresh memory) at every opening.
Hdf5Handle hdf5FileOnceAccess(const Hdf5Path& path) { return hdf5FileChunkCacheAccess(0, path); }

// The bytes of one chunk of the dataset; 0 for a dataset without chunks.
std::size_t hdf5FileChunkBytes(hid_t dataSet, const Hdf5Path& path) {
  const Hdf5Handle properties(H5Dget_create_plist(dataSet), H5Pclose);
  const Hdf5Handle type(H5Dget_type(dataSet), H5Tclose);
  if (!properties.valid() || !type.valid()) {
    throwHdf5Failure("HDF5File::openDataSet : Cannot read the properties of " + path.toString());
  }
  // Contiguous and compact datasets have no chunks, and H5Pget_chunk would fail on them. The 0
  // tells openDataSet that there is nothing to size a cache for.
  if (H5Pget_layout(properties.get()) != H5D_CHUNKED) return 0;
  std::array<hsize_t, H5S_MAX_RANK> chunk{};
  const int rank = H5Pget_chunk(properties.get(), static_cast<int>(chunk.size()), chunk.data());
  if (rank < 0) throwHdf5Failure("HDF5File::openDataSet : Cannot read the chunks of " + path.toString());
  // The size is that of the decompressed chunk, which is what the cache holds. A chunk of 64 x
  // 1000 four-byte floats gives 4 * 64 * 1000 = 256000 bytes.
  std::size_t bytes = H5Tget_size(type.get());
  for (int i = 0; i < rank; ++i) bytes *= static_cast<std::size_t>(chunk[static_cast<std::size_t>(i)]);
  return bytes;
}

}  // namespace

// Tells the driver that a group of writes begins. If beginGroup fails the constructor throws, so
// the destructor does not run and no endGroup is sent for a group that never started.
HDF5File::Impl::WriteGroup::WriteGroup(hid_t file, bool gather) : file_(file) {
  try {
    JournalingFileDriver::beginGroup(file_, gather);
  } catch (const std::runtime_error& error) {
    throwHdf5Failure("HDF5File : Cannot begin writing", error);
  }
}

// Ends the group only when end() was not reached, that is when an exception left the scope.
// Nothing may escape from here: a second exception during unwinding would terminate the program.
HDF5File::Impl::WriteGroup::~WriteGroup() {
  if (!open_) return;
  try {
    JournalingFileDriver::endGroup(file_);
  } catch (...) {
    // The write's own failure is on its way; the journal's last mark still says changing.
  }
}

// Must be called once the writes succeeded, because only here is a failure to finish reported; the
// destructor swallows it.
void HDF5File::Impl::WriteGroup::end() {
  // Cleared before endGroup, so that a failure there does not make the destructor end the same
  // group a second time.
  open_ = false;
  try {
    JournalingFileDriver::endGroup(file_);
  } catch (const std::runtime_error& error) {
    throwHdf5Failure("HDF5File : Cannot finish writing", error);
  }
}

// Opens by path for one operation, whose name only serves the error messages. The access list
// decides the chunk cache of the dataset. The handle closes through the driver's closeDataSet
// instead of plain H5Dclose, as do the handles made by createDataSet.
Hdf5Handle HDF5File::Impl::openDataSet(const Hdf5Path& path, const std::string& operation, hid_t access) const {
  const MemberLocation member = locate(path);
  Hdf5Handle dataSet(H5Dopen2(member.location, member.name.c_str(), access), JournalingFileDriver::closeDataSet);
  if (!dataSet.valid()) throwHdf5Failure("HDF5File::" + operation + " : Cannot open dataset " + path.toString());
  hdf5FileCheckFilters(dataSet.get(), path, operation);
  return dataSet;
}

// Opens by the object's address in the file, so no link is looked up; the path appears only in
// messages. The address may belong to a group or a named type: then the result is an empty handle
// and not an exception, and the caller has to test valid().
Hdf5Handle HDF5File::Impl::openDataSetAt(haddr_t address, const Hdf5Path& path, const std::string& operation) const {
  Hdf5Handle object(H5Oopen_by_addr(id(), address), H5Oclose);
  if (!object.valid()) throwHdf5Failure("HDF5File::" + operation + " : Cannot open dataset " + path.toString());
  if (H5Iget_type(object.get()) != H5I_DATASET) return Hdf5Handle();
  hdf5FileCheckFilters(object.get(), path, operation);
  return object;
}

// Opens the dataset at the path, or creates it by the program's chunking rules.
Hdf5Handle HDF5File::Impl::createDataSet(const Hdf5Path& path, hid_t fileType, const std::vector<std::uint64_t>& extent,
                                         const std::string& operation, bool compact, bool* created) {
  // With created null, an existing name is looked up first and opened. With created given,
  // creation is tried first and the name looked up only after a refusal, which saves a lookup when
  // the name is usually new. In both cases an existing dataset is returned as it stands: its type
  // and extent are not compared with the ones asked for, so callers that depend on them must
  // check, as writeMatrix does.
  const MemberLocation member = locate(path);
  if (created == nullptr && H5Lexists(member.location, member.name.c_str(), H5P_DEFAULT) > 0) {
    return openDataSet(path, operation);
  }
  // No fill values are written, so elements nobody has written hold nothing defined. Space is
  // allocated late, at the first write: until then a contiguous dataset has no address in the
  // file, which hdf5FileFindBesideLayout, reserveSpace and getStorageOffset have to allow for.
  const auto makeProperties = [&] {
    Hdf5Handle made(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    if (!made.valid() || H5Pset_fill_time(made.get(), H5D_FILL_TIME_NEVER) < 0 ||
        H5Pset_alloc_time(made.get(), H5D_ALLOC_TIME_LATE) < 0) {
      throwHdf5Failure("HDF5File::" + operation + " : Cannot set the creation properties of " + path.toString());
    }
    return made;
  };
  // An empty list means no chunks and no filter. HDF5 refuses a chunk larger than a fixed extent,
  // hence the minimum: with chunkRows 64 and chunkColumns 1000, a matrix of 10 x 5000 gets chunks
  // of 10 x 1000.
  std::vector<hsize_t> chunk;
  if (extent.size() == 2 && compression) {
    chunk = {std::min(chunkRows, extent[0]), std::min(chunkColumns, extent[1])};
    if (chunk[0] * chunk[1] == 0) chunk.clear();  // an empty dataset stays contiguous
  } else if (extent.size() == 1 && extent[0] > kHDF5FileSingleChunkAbove) {
    chunk = {extent[0]};
  }
  // Contiguous datasets share one list: H5Dcreate copies it. So do the compact ones, whose few
  // bytes live in their own header: written with it, no write of their own into the file.
  if (!chunk.empty()) compact = false;
  Hdf5Handle& shared = compact ? compactCreation : plainCreation;
  // Built at the first use and kept in the Impl, so later datasets of the same kind skip the
  // setup.
  if (chunk.empty() && !shared.valid()) {
    shared = makeProperties();
    // HDF5 accepts a compact layout only with early allocation, so the late allocation set by
    // makeProperties is replaced here.
    if (compact && (H5Pset_layout(shared.get(), H5D_COMPACT) < 0 ||
                    H5Pset_alloc_time(shared.get(), H5D_ALLOC_TIME_EARLY) < 0)) {
      // The half-configured list must not stay: the next call would find it valid and use it.
      shared.close();
      throwHdf5Failure("HDF5File::" + operation + " : Cannot set the creation properties of " + path.toString());
    }
  }
  // Chunk sizes and the filter parameter depend on the extent, so a chunked dataset gets a list of
  // its own and the shared ones stay free of them.
  const Hdf5Handle chunked = chunk.empty() ? Hdf5Handle() : makeProperties();
  const Hdf5Handle& properties = chunk.empty() ? shared : chunked;
  if (!chunk.empty()) {
    // Checked before the dataset exists, so a missing plug-in leaves no dataset behind that could
    // not be filled.
    hdf5FileRequireFilter(kLz4Filter, path, operation);
    // The filter's one parameter is the number of elements of a chunk, in 32 bits.
    std::uint32_t elements = 1;
    // The product counts elements, not bytes: a chunk of 64 x 1000 gives 64000 for floats and
    // doubles alike.
    for (hsize_t n : chunk) elements *= static_cast<std::uint32_t>(n);
    const unsigned parameter = elements;
    // The filter is mandatory: if it fails on a chunk, the write fails instead of storing that
    // chunk unfiltered.
    if (H5Pset_chunk(properties.get(), static_cast<int>(chunk.size()), chunk.data()) < 0 ||
        H5Pset_filter(properties.get(), kLz4Filter, H5Z_FLAG_MANDATORY, 1, &parameter) < 0) {
      throwHdf5Failure("HDF5File::" + operation + " : Cannot set chunks and compression of " + path.toString());
    }
  }
  // One element (every string and link) takes the kept extent: HDF5 stores it as it would a new one.
  const bool single = extent.size() == 1 && extent[0] == 1;
  const std::vector<hsize_t> dims(extent.begin(), extent.end());
  // The dimensions are passed as the maximum too, so the extent is fixed and the dataset cannot
  // grow later.
  const Hdf5Handle made =
      single ? Hdf5Handle()
             : Hdf5Handle(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), dims.data()), H5Sclose);
  // The id is only borrowed: either the kept extent, which must stay open, or that of made, which
  // closes itself at the end of the method.
  const hid_t space = single ? oneElementSpace() : made.get();
  if (space < 0) throwHdf5Failure("HDF5File::" + operation + " : Cannot make the extent of " + path.toString());
  Hdf5Handle dataSet(
      H5Dcreate2(member.location, member.name.c_str(), fileType, space, H5P_DEFAULT, properties.get(), H5P_DEFAULT),
      JournalingFileDriver::closeDataSet);
  if (!dataSet.valid() && created != nullptr) {
    // HDF5 refuses a taken name before it makes anything; the refusal is told if the name is free.
    const Hdf5ErrorRecord refusal = readHdf5ErrorStack();
    if (H5Lexists(member.location, member.name.c_str(), H5P_DEFAULT) > 0) {
      *created = false;
      return openDataSet(path, operation);
    }
    const std::string message = "HDF5File::" + operation + " : Cannot create dataset " + path.toString();
    throw Hdf5Exception(refusal.description.empty() ? message : message + ": " + refusal.description);
  }
  if (!dataSet.valid()) throwHdf5Failure("HDF5File::" + operation + " : Cannot create dataset " + path.toString());
  if (created != nullptr) *created = true;
  return dataSet;
}

// Turns a plain handle into a dataset that outlives the call. release() passes the id to the
// shared state, so the handle no longer closes it. The file lists states by weak reference only,
// so the list does not keep a dataset alive; expired entries are dropped here, which keeps the
// list from growing with each opening. The access list travels with the state.
Hdf5DataSet HDF5File::Impl::adopt(Hdf5Handle dataSet, const Hdf5Path& path, Hdf5Handle access) {
  dataSets.erase(std::remove_if(dataSets.begin(), dataSets.end(), [](const auto& weak) { return weak.expired(); }),
                 dataSets.end());
  auto state = std::make_shared<Hdf5DataSet::State>(dataSet.release(), path, this, std::move(access));
  dataSets.push_back(state);
  return Hdf5DataSet(state);
}

// The gate for methods that get a dataset instead of a path. It refuses an empty dataset, one
// opened through another file object, and one already closed, whose id is negative. The id
// returned still belongs to the state: callers use it under the file's mutex and must not close
// it.
hid_t HDF5File::Impl::dataSetId(const Hdf5DataSet& dataSet, const std::string& operation) const {
  if (!dataSet.state_ || dataSet.state_->owner != this) {
    throw Hdf5Exception("HDF5File::" + operation + " : The dataset " + dataSet.getPath().toString() +
                        " was not opened through file " + fileName);
  }
  const hid_t dataSetId = dataSet.state_->id.load();
  if (dataSetId < 0) {
    throw Hdf5Exception("HDF5File::" + operation + " : The dataset " + dataSet.getPath().toString() + " is closed");
  }
  return dataSetId;
}

bool HDF5File::Impl::isDataSetAt(const Hdf5Path& path) const {
  // H5Lexists gives 0 for a missing link and a negative value when a group on the way is missing;
  // both mean no dataset. A link that exists but leads nowhere fails in the second call and also
  // yields false.
  if (H5Lexists(id(), path.toString().c_str(), H5P_DEFAULT) <= 0) return false;
  H5O_info_t info;
  return H5Oget_info_by_name2(id(), path.toString().c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) >= 0 &&
         info.type == H5O_TYPE_DATASET;
}

// Reads one element, however many the dataset holds: the file side selects the first, the memory
// side is a scalar, so exactly one T is written to value. HDF5 converts from the stored type.
template <typename T>
void HDF5File::Impl::readFirst(const Hdf5Path& path, T& value) const {
  const Hdf5Handle dataSet = openDataSet(path, "readValue");
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, "readValue");
  selectFirstElement(space.get(), path, "readValue");
  const Hdf5Handle memory(H5Screate(H5S_SCALAR), H5Sclose);
  if (!memory.valid() ||
      H5Dread(dataSet.get(), hdf5FileMemoryType<T>(), memory.get(), space.get(), H5P_DEFAULT, &value) < 0) {
    throwHdf5Failure("HDF5File::readValue : Cannot read dataset " + path.toString());
  }
}

// Writes into the one-dimensional dataset at the path, created when missing.
template <typename T>
void HDF5File::Impl::writeElements(const Hdf5Path& path, DataType fileType, const T* values, std::uint64_t count,
                                   const std::string& operation) {
  const Hdf5Handle dataSet = createDataSet(path, hdf5FileNativeType(fileType), {count}, operation);
  writeWholeDataSet(dataSet.get(), hdf5FileMemoryType<T>(), values, count, path, operation);
}

// Serves std::vector and the ublas vector alike, since it needs only resize, indexing and
// value_type. The container takes the size of the dataset; an empty dataset leaves it empty, and
// the guard avoids taking the address of an element that does not exist.
template <typename Container>
void HDF5File::Impl::readElements(const Hdf5Path& path, Container& values, const std::string& operation) const {
  using T = typename Container::value_type;
  const Hdf5Handle dataSet = openDataSet(path, operation, hdf5FileOnceAccess(path).get());
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, operation);
  const std::uint64_t count = countElements(space.get());
  values.resize(count);
  if (count > 0) readWholeDataSet(dataSet.get(), hdf5FileMemoryType<T>(), &values[0], count, path, operation);
}

template <typename T>
void HDF5File::Impl::readMatrix(const Hdf5Path& path, boost::numeric::ublas::matrix<T>& matrix) const {
  const Hdf5Handle dataSet = openDataSet(path, "readMatrix", hdf5FileOnceAccess(path).get());
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, "readMatrix");
  const auto [rows, columns] = getShape(space.get(), path, "readMatrix");
  // The false drops the old contents instead of copying them into the new shape. The values then
  // go straight into the matrix's storage, which works because ublas stores rows one after another
  // by default, in the same order as HDF5.
  matrix.resize(rows, columns, false);
  if (rows * columns > 0) {
    readWholeDataSet(dataSet.get(), hdf5FileMemoryType<T>(), &matrix.data()[0], rows * columns, path, "readMatrix");
  }
}

template <typename T>
void HDF5File::Impl::writeMatrix(const Hdf5Path& path, DataType fileType,
                                 const boost::numeric::ublas::matrix<T>& matrix) {
  const std::uint64_t rows = matrix.size1();
  const std::uint64_t columns = matrix.size2();
  // Counts the stored size, not the size in memory: 7000 x 1000 doubles stored as Float make
  // 28000000 bytes. With compression a seventh is demanded, here 4000000, as an estimate of what
  // the chunks will take.
  const std::uint64_t bytes = rows * columns * hdf5FileElementSize(fileType);
  checkFreeSpace(compression ? bytes / 7 : bytes);
  const Hdf5Handle dataSet = createDataSet(path, hdf5FileNativeType(fileType), {rows, columns}, "writeMatrix");
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, "writeMatrix");
  // createDataSet may have opened an existing dataset. Its shape must match before the write,
  // since a dataset of 3 x 4 and one of 4 x 3 hold equally many elements and the count alone would
  // not tell them apart.
  if (getShape(space.get(), path, "writeMatrix") != std::make_pair(rows, columns)) {
    throw Hdf5Exception("HDF5File::writeMatrix : Dataset " + path.toString() + " has another shape than " +
                        std::to_string(rows) + " x " + std::to_string(columns));
  }
  if (rows * columns > 0) {
    writeWholeDataSet(dataSet.get(), hdf5FileMemoryType<T>(), &matrix.data()[0], rows * columns, path, "writeMatrix");
  }
}

// Reads the rows and columns between two bounds, both inclusive, from a dataset that stays open.
// The matrix is resized to the block, so its indices start at 0 whatever firstRow and firstColumn
// are.
template <typename T>
void HDF5File::Impl::readBlock(const Hdf5DataSet& handle, boost::numeric::ublas::matrix<T>& matrix,
                               std::uint64_t firstRow, std::uint64_t lastRow, std::uint64_t firstColumn,
                               std::uint64_t lastColumn) const {
  const hid_t dataSet = dataSetId(handle, "readBlock");
  const Hdf5Path path = handle.getPath();
  const Hdf5Handle space = openDataSpace(dataSet, path, "readBlock");
  const auto [rows, columns] = getShape(space.get(), path, "readBlock");
  constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();
  // The largest value stands for the last row or column. With no rows the bound stays as it is,
  // because rows - 1 would wrap around; the check below then rejects it.
  if (lastRow == kToTheEnd && rows > 0) lastRow = rows - 1;
  if (lastColumn == kToTheEnd && columns > 0) lastColumn = columns - 1;
  // Runs after the bounds are resolved, so a start beyond the end is caught too: in a dataset of
  // 10 rows, firstRow 12 to the end becomes 12 to 9 and throws.
  if (H5Sget_simple_extent_ndims(space.get()) != 2 || firstRow > lastRow || lastRow >= rows ||
      firstColumn > lastColumn || lastColumn >= columns) {
    throw Hdf5Exception("HDF5File::readBlock : Rows " + std::to_string(firstRow) + " to " + std::to_string(lastRow) +
                        ", columns " + std::to_string(firstColumn) + " to " + std::to_string(lastColumn) +
                        " lie outside dataset " + path.toString() + " of " + std::to_string(rows) + " x " +
                        std::to_string(columns));
  }
  // Inclusive bounds need the extra one: rows 2 to 4 are 4 - 2 + 1 = 3 rows.
  const std::uint64_t height = lastRow - firstRow + 1;
  const std::uint64_t width = lastColumn - firstColumn + 1;
  selectBlock(space.get(), firstRow, firstColumn, height, width, path, "readBlock");
  const std::array<hsize_t, 2> shape{height, width};
  const Hdf5Handle memory(H5Screate_simple(2, shape.data(), nullptr), H5Sclose);
  matrix.resize(height, width, false);
  if (!memory.valid() ||
      H5Dread(dataSet, hdf5FileMemoryType<T>(), memory.get(), space.get(), H5P_DEFAULT, &matrix.data()[0]) < 0) {
    throwHdf5Failure("HDF5File::readBlock : Cannot read dataset " + path.toString());
  }
}

namespace {

// Whether the dataset's values can be read from the file as they lie there, and where: two
// dimensions of floats stored as this processor keeps them, contiguous without filters or
// external files, allocated whole, in a file read without a data sieve (whose writes reach the
// file only later).
struct Hdf5FileBesideLayout {
  // The largest value marks a dataset that cannot be read this way. readRowsBeside stores it in
  // the dataset's state like a real offset, so an unsuitable dataset is examined once and then
  // refused quickly.
  std::uint64_t offset = UINT64_MAX;  ///< none
  std::uint64_t rows = 0;
  std::uint64_t columns = 0;
  /// Not allocated yet (HDF5 allocates a contiguous dataset at its first write): ask again.
  bool unallocated = false;
};

// Gives three answers: an offset with the shape, a lasting no (the default value), or unallocated,
// which may change after the next write and so must not be remembered.
Hdf5FileBesideLayout hdf5FileFindBesideLayout(hid_t file, hid_t dataSet) {
  const Hdf5Handle type(H5Dget_type(dataSet), H5Tclose);
  const Hdf5Handle space(H5Dget_space(dataSet), H5Sclose);
  const Hdf5Handle creation(H5Dget_create_plist(dataSet), H5Pclose);
  const Hdf5Handle access(H5Fget_access_plist(file), H5Pclose);
  std::array<hsize_t, 2> shape{};
  std::size_t sieve = 1;
  // H5Tequal and the other calls return negative values on failure, and the comparisons treat a
  // failure like an unsuitable dataset. Nothing is thrown, since the caller can still read through
  // HDF5.
  if (!type.valid() || !space.valid() || !creation.valid() || !access.valid() ||
      H5Tequal(type.get(), H5T_NATIVE_FLOAT) <= 0 || H5Sget_simple_extent_ndims(space.get()) != 2 ||
      H5Sget_simple_extent_dims(space.get(), shape.data(), nullptr) < 0 ||
      H5Pget_layout(creation.get()) != H5D_CONTIGUOUS || H5Pget_nfilters(creation.get()) != 0 ||
      H5Pget_external_count(creation.get()) != 0 || H5Pget_sieve_buf_size(access.get(), &sieve) < 0 || sieve != 0) {
    return {};
  }
  // Keeps rows * columns * 4 within 64 bits for this test and for the offsets readRowsBeside
  // computes later. The test for zero columns comes first, because the division needs it.
  if (shape[1] == 0 || shape[0] > UINT64_MAX / sizeof(float) / shape[1]) return {};
  const haddr_t offset = H5Dget_offset(dataSet);
  if (offset == HADDR_UNDEF || H5Dget_storage_size(dataSet) < shape[0] * shape[1] * sizeof(float)) {
    Hdf5FileBesideLayout unallocated;
    unallocated.unallocated = true;
    return unallocated;
  }
  return {offset, shape[0], shape[1], false};
}

}  // namespace

// The descriptor is a duplicate owned by this object. It is shared by pointer, so a reader still
// using it keeps it open even after the file has replaced it with another.
HDF5File::Impl::BesideHandle::~BesideHandle() {
  if (handle >= 0) ::close(handle);
}

// Reads whole rows of floats straight from the file so that other calls need not wait for the
// disk. It works in three steps: find the place under the mutex, read without it, then check under
// the mutex that the place is still valid. False means only that this way did not work; the target
// may then already hold bytes, which must not be used, and the rows have to be read another way,
// such as readBlock.
bool HDF5File::readRowsBeside(const Hdf5DataSet& dataSet, std::uint64_t firstRow, std::uint64_t lastRow,
                              std::uint64_t columns, float* target) const {
  std::shared_ptr<const Impl::BesideHandle> handle;
  JournalingFileDriver::StoredRange stored{};
  hid_t dataSetId = H5I_INVALID_HID;
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
  std::string fileName;
  {
    Hdf5FileCall call(impl_->mutex);
    fileName = impl_->fileName;
    if (!dataSet.state_ || dataSet.state_->owner != impl_.get()) return false;
    Hdf5DataSet::State& state = *dataSet.state_;
    dataSetId = state.id.load();
    if (dataSetId < 0) return false;
    // The layout is kept per HDF5 id, so a dataset reopened under another id is examined again. An
    // unallocated dataset returns before besideId is set, so the next call looks once more.
    if (state.besideId != dataSetId) {
      const Hdf5FileBesideLayout layout = hdf5FileFindBesideLayout(impl_->id(), dataSetId);
      if (layout.unallocated) return false;
      state.besideId = dataSetId;
      state.besideOffset = layout.offset;
      state.besideRows = layout.rows;
      state.besideColumns = layout.columns;
    }
    // The rows are inclusive and must lie inside the dataset; columns must equal its full width,
    // because only whole rows lie in one unbroken range.
    if (state.besideOffset == UINT64_MAX || state.besideColumns != columns || firstRow > lastRow ||
        lastRow >= state.besideRows) {
      return false;
    }
    // With the data at 4096 and 100 columns, a row has 400 bytes; rows 5 to 7 start at 4096 + 5 *
    // 400 = 6096 and take 3 * 400 = 1200 bytes.
    const std::uint64_t rowBytes = state.besideColumns * sizeof(float);
    offset = state.besideOffset + firstRow * rowBytes;
    bytes = (lastRow - firstRow + 1) * rowBytes;
    const auto found = JournalingFileDriver::findStoredRange(impl_->id(), offset, bytes);
    if (!found) return false;
    stored = *found;
    // A descriptor of our own: HDF5's may close and its number go to another file meanwhile.
    struct stat status {};
    if (::fstat(stored.handle, &status) != 0) return false;
    handle = impl_->besideHandle;
    // Device and inode identify the open file, while a descriptor number can be reused. As long as
    // they match, readers share one duplicate instead of making one for each read.
    if (!handle || handle->device != status.st_dev || handle->inode != status.st_ino) {
      auto own = std::make_shared<Impl::BesideHandle>();
      own->handle = ::fcntl(stored.handle, F_DUPFD_CLOEXEC, 0);
      if (own->handle < 0) return false;
      own->device = status.st_dev;
      own->inode = status.st_ino;
      impl_->besideHandle = own;
      handle = std::move(own);
    }
  }
  try {
    // The mutex is free here. The local shared pointer keeps the descriptor open while another
    // thread may replace the one in the Impl. A short read counts as failure.
    if (JournalFormat::readAt(handle->handle, offset, bytes, target, fileName) != bytes) return false;
  } catch (const std::runtime_error&) {
    return false;
  }
  // The bytes read are the dataset's only when nothing changed the file or reopened the
  // dataset meanwhile: every write and cut goes through the journaled file and counts there.
  Hdf5FileCall call(impl_->mutex);
  const auto now = JournalingFileDriver::findStoredRange(impl_->id(), offset, bytes);
  // A range that is no longer found also fails. The id comparison covers a dataset closed
  // meanwhile, whose id is negative.
  return now && now->file == stored.file && now->changes == stored.changes && dataSet.state_->id.load() == dataSetId;
}

Hdf5DataSet HDF5File::openDataSet(const Hdf5Path& path, ChunkCache cache) {
  Hdf5FileCall call(impl_->mutex);
  // Here the dataset opens with its default access, so it uses the chunk cache set for the file.
  if (cache == ChunkCache::File) return impl_->adopt(impl_->openDataSet(path, "openDataSet"), path);
  // HDF5 sizes a dataset's chunk cache when it opens it: a first open with an empty cache reads
  // the chunk's size (the file's cache would clear a slot array of 8 MB), a second makes room.
  const Hdf5Handle probe = hdf5FileChunkCacheAccess(0, path);
  Hdf5Handle dataSet = impl_->openDataSet(path, "openDataSet", probe.get());
  const std::size_t bytes = hdf5FileChunkBytes(dataSet.get(), path);
  // Without chunks the cache size has no effect, so the first opening is kept.
  if (bytes == 0) return impl_->adopt(std::move(dataSet), path);
  Hdf5Handle access = hdf5FileChunkCacheAccess(bytes, path);
  // Must close before the second opening: HDF5 shares the state of a dataset that is still open,
  // cache included, and would ignore the new size.
  dataSet.close();
  dataSet = impl_->openDataSet(path, "openDataSet", access.get());
  return impl_->adopt(std::move(dataSet), path, std::move(access));
}

// Also returns a dataset that already exists at the path, with the type and shape it has; a caller
// that needs exactly these rows and columns should ask getDimensions.
Hdf5DataSet HDF5File::createDataSet2D(const Hdf5Path& path, DataType fileType, std::uint64_t rows,
                                      std::uint64_t columns) {
  Hdf5FileCall call(impl_->mutex);
  return impl_->adopt(impl_->createDataSet(path, hdf5FileNativeType(fileType), {rows, columns}, "createDataSet2D"),
                      path);
}

Hdf5DataSet HDF5File::createDataSet1D(const Hdf5Path& path, DataType fileType, std::uint64_t count) {
  Hdf5FileCall call(impl_->mutex);
  return impl_->adopt(impl_->createDataSet(path, hdf5FileNativeType(fileType), {count}, "createDataSet1D"), path);
}

std::pair<std::uint64_t, std::uint64_t> HDF5File::getDimensions(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "getDimensions", hdf5FileOnceAccess(path).get());
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, "getDimensions");
  return getShape(space.get(), path, "getDimensions");
}

// Uses the id that is already open, so unlike the variant with a path it neither opens the dataset
// nor checks its filters again.
std::pair<std::uint64_t, std::uint64_t> HDF5File::getDimensions(const Hdf5DataSet& dataSet) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle space =
      openDataSpace(impl_->dataSetId(dataSet, "getDimensions"), dataSet.getPath(), "getDimensions");
  return getShape(space.get(), dataSet.getPath(), "getDimensions");
}

std::uint64_t HDF5File::getNumberOfElements(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "getNumberOfElements", hdf5FileOnceAccess(path).get());
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, "getNumberOfElements");
  return countElements(space.get());
}

// Any filter in the dataset's pipeline counts, not only LZ4. writeBlock calls this while it
// already holds the file's mutex, so Hdf5FileCall has to allow nesting on one thread.
bool HDF5File::isCompressed(const Hdf5DataSet& dataSet) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle properties(H5Dget_create_plist(impl_->dataSetId(dataSet, "isCompressed")), H5Pclose);
  const int filters = properties.valid() ? H5Pget_nfilters(properties.get()) : -1;
  if (filters < 0) {
    throwHdf5Failure("HDF5File::isCompressed : Cannot read the filters of " + dataSet.getPath().toString());
  }
  return filters > 0;
}

void HDF5File::readValue(const Hdf5Path& path, std::int32_t& value) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readFirst(path, value);
}

void HDF5File::readValue(const Hdf5Path& path, double& value) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readFirst(path, value);
}

void HDF5File::readValue(const Hdf5Path& path, std::uint64_t& value) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readFirst(path, value);
}

// The value is kept as a one-dimensional dataset with one element, which is the case createDataSet
// serves with the kept extent. An existing dataset is opened and written again.
void HDF5File::writeValue(const Hdf5Path& path, std::int32_t value) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::Int32, &value, 1, "writeValue");
}

void HDF5File::writeValue(const Hdf5Path& path, double value) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::Double, &value, 1, "writeValue");
}

void HDF5File::writeValue(const Hdf5Path& path, std::uint64_t value) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::UInt64, &value, 1, "writeValue");
}

void HDF5File::readVector(const Hdf5Path& path, std::vector<std::uint64_t>& values) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readElements(path, values, "readVector");
  // Reached only after a successful transfer, since a failure leaves by exception before it.
  impl_->count();
}

void HDF5File::readVector(const Hdf5Path& path, std::vector<double>& values) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readElements(path, values, "readVector");
  impl_->count();
}

void HDF5File::readVector(const Hdf5Path& path, DoubleVector& values) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readElements(path, values, "readVector");
  impl_->count();
}

void HDF5File::writeVector(const Hdf5Path& path, const std::vector<std::uint64_t>& values) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::UInt64, values.data(), values.size(), "writeVector");
  impl_->count();
}

void HDF5File::writeVector(const Hdf5Path& path, const std::vector<double>& values, FloatStorage storage) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeElements(path, hdf5FileDoubleType(storage), values.data(), values.size(), "writeVector");
  impl_->count();
}

void HDF5File::writeVector(const Hdf5Path& path, const DoubleVector& values, FloatStorage storage) {
  Hdf5FileCall call(impl_->mutex);
  // A ublas vector has no member that yields a plain pointer for an empty vector, and values[0]
  // would not exist, so null is passed with a count of 0.
  impl_->writeElements(path, hdf5FileDoubleType(storage), values.empty() ? nullptr : &values[0], values.size(),
                       "writeVector");
  impl_->count();
}

void HDF5File::readMatrix(const Hdf5Path& path, IntMatrix& matrix) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readMatrix(path, matrix);
  impl_->count();
}

void HDF5File::readMatrix(const Hdf5Path& path, DoubleMatrix& matrix) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readMatrix(path, matrix);
  impl_->count();
}

void HDF5File::writeMatrix(const Hdf5Path& path, const IntMatrix& matrix) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeMatrix(path, DataType::Int32, matrix);
  impl_->count();
}

void HDF5File::writeMatrix(const Hdf5Path& path, const DoubleMatrix& matrix, FloatStorage storage) {
  Hdf5FileCall call(impl_->mutex);
  impl_->writeMatrix(path, hdf5FileDoubleType(storage), matrix);
  impl_->count();
}

void HDF5File::readBlock(const Hdf5DataSet& dataSet, FloatMatrix& matrix, std::uint64_t firstRow, std::uint64_t lastRow,
                         std::uint64_t firstColumn, std::uint64_t lastColumn) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readBlock(dataSet, matrix, firstRow, lastRow, firstColumn, lastColumn);
  impl_->count();
}

void HDF5File::readBlock(const Hdf5DataSet& dataSet, DoubleMatrix& matrix, std::uint64_t firstRow,
                         std::uint64_t lastRow, std::uint64_t firstColumn, std::uint64_t lastColumn) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->readBlock(dataSet, matrix, firstRow, lastRow, firstColumn, lastColumn);
  impl_->count();
}

// Forwards the matrix's storage, rows one after another. An empty matrix passes null, which the
// other overload does not touch because height * width is then 0.
void HDF5File::writeBlock(const Hdf5DataSet& dataSet, const FloatMatrix& matrix, std::uint64_t firstRow,
                          std::uint64_t firstColumn) {
  writeBlock(dataSet, matrix.data().empty() ? nullptr : &matrix.data()[0], matrix.size1(), matrix.size2(), firstRow,
             firstColumn);
}

// Expects height * width floats, row after row, and puts them at the given position of an open
// dataset. The dataset may store another number type; HDF5 converts from float.
void HDF5File::writeBlock(const Hdf5DataSet& dataSet, const float* values, std::uint64_t height, std::uint64_t width,
                          std::uint64_t firstRow, std::uint64_t firstColumn) {
  Hdf5FileCall call(impl_->mutex);
  const hid_t id = impl_->dataSetId(dataSet, "writeBlock");
  const Hdf5Path path = dataSet.getPath();
  const Hdf5Handle type(H5Dget_type(id), H5Tclose);
  if (!type.valid()) throwHdf5Failure("HDF5File::writeBlock : Cannot read the type of dataset " + path.toString());
  // Uses the size of the stored type, since that is what reaches the disk: a block of 100 x 100
  // takes 80000 bytes in a dataset of doubles, although the floats in memory take 40000.
  const std::uint64_t bytes = height * width * H5Tget_size(type.get());
  checkFreeSpace(isCompressed(dataSet) ? bytes / 7 : bytes);
  const Hdf5Handle space = openDataSpace(id, path, "writeBlock");
  const auto [rows, columns] = getShape(space.get(), path, "writeBlock");
  // Written with subtraction so that no sum can wrap around; firstRow > rows is tested first, so
  // rows - firstRow cannot go below zero. With 10 rows, firstRow 8 and height 3, the test 3 > 2
  // throws.
  if (H5Sget_simple_extent_ndims(space.get()) != 2 || firstRow > rows || height > rows - firstRow ||
      firstColumn > columns || width > columns - firstColumn) {
    throw Hdf5Exception("HDF5File::writeBlock : A block of " + std::to_string(height) + " x " + std::to_string(width) +
                        " at row " + std::to_string(firstRow) + ", column " + std::to_string(firstColumn) +
                        " does not fit into dataset " + path.toString() + " of " + std::to_string(rows) + " x " +
                        std::to_string(columns));
  }
  if (height * width > 0) {
    selectBlock(space.get(), firstRow, firstColumn, height, width, path, "writeBlock");
    const std::array<hsize_t, 2> shape{height, width};
    const Hdf5Handle memory(H5Screate_simple(2, shape.data(), nullptr), H5Sclose);
    // Begins only after all checks on the block, directly around the write. If H5Dwrite fails, the
    // exception leaves the scope and the destructor ends the group.
    Impl::WriteGroup group(impl_->id());
    if (!memory.valid() ||
        H5Dwrite(id, H5T_NATIVE_FLOAT, memory.get(), space.get(), H5P_DEFAULT, values) < 0) {
      throwHdf5Failure("HDF5File::writeBlock : Cannot write dataset " + path.toString());
    }
    group.end();
  }
  impl_->count();
}

// Passes the dataset's range in the file to the driver's reserve. It does nothing for chunked or
// compact datasets, nor for a contiguous one without an address; since createDataSet allocates
// late, that is the case until the first write.
void HDF5File::reserveSpace(const Hdf5DataSet& dataSet) {
  Hdf5FileCall call(impl_->mutex);
  const hid_t id = impl_->dataSetId(dataSet, "reserveSpace");
  const Hdf5Handle properties(H5Dget_create_plist(id), H5Pclose);
  if (!properties.valid() || H5Pget_layout(properties.get()) != H5D_CONTIGUOUS) return;
  const haddr_t offset = H5Dget_offset(id);
  if (offset == HADDR_UNDEF) return;
  JournalingFileDriver::reserve(impl_->id(), offset, H5Dget_storage_size(id));
}

// Unlike reserveSpace, it throws when there is no single range in the file, because the caller is
// going to compute positions from the result.
std::uint64_t HDF5File::getStorageOffset(const Hdf5DataSet& dataSet) const {
  Hdf5FileCall call(impl_->mutex);
  const hid_t id = impl_->dataSetId(dataSet, "getStorageOffset");
  const Hdf5Handle properties(H5Dget_create_plist(id), H5Pclose);
  const haddr_t offset = H5Dget_offset(id);
  if (!properties.valid() || H5Pget_layout(properties.get()) != H5D_CONTIGUOUS || offset == HADDR_UNDEF) {
    throw Hdf5Exception("HDF5File::getStorageOffset : Dataset " + dataSet.getPath().toString() +
                        " has no contiguous storage in the file");
  }
  return offset;
}

// Writes raw bytes at positions counted from the start of the dataset, past HDF5: nothing is
// converted, so the bytes must already have the form of the stored type. It works only for
// contiguous, allocated datasets, which getStorageOffset makes sure of by throwing otherwise.
void HDF5File::writeDataSetBytes(const Hdf5DataSet& dataSet, const std::vector<DataSetBytes>& pieces) {
  const std::uint64_t offset = getStorageOffset(dataSet);
  Hdf5FileCall call(impl_->mutex);
  const hid_t id = impl_->dataSetId(dataSet, "writeDataSetBytes");
  const std::uint64_t size = H5Dget_storage_size(id);
  std::uint64_t bytes = 0;
  // All pieces are checked before the first is written, so one that does not fit leaves the file
  // untouched. In a dataset of 1000 bytes, 8 bytes at 996 fail because 8 > 1000 - 996 = 4; the
  // subtraction cannot wrap, as the offset was tested first.
  for (const auto& piece : pieces) {
    if (piece.offset > size || piece.size > size - piece.offset) {
      throw Hdf5Exception("HDF5File::writeDataSetBytes : " + std::to_string(piece.size) + " bytes at " +
                          std::to_string(piece.offset) + " do not fit into the " + std::to_string(size) +
                          " bytes of dataset " + dataSet.getPath().toString());
    }
    bytes += piece.size;
  }
  checkFreeSpace(bytes);
  try {
    // One group spans all pieces, so the driver sees them as a single change.
    Impl::WriteGroup group(impl_->id());
    for (const auto& piece : pieces) {
      if (piece.size > 0) JournalingFileDriver::write(impl_->id(), offset + piece.offset, piece.size, piece.bytes);
    }
    group.end();
  } catch (const std::runtime_error& error) {
    throwHdf5Failure("HDF5File::writeDataSetBytes : Cannot write dataset " + dataSet.getPath().toString(), error);
  }
  impl_->count();
}

void HDF5File::readChars(const Hdf5Path& path, std::vector<char>& bytes) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "readChars");
  const Hdf5Handle space = openDataSpace(dataSet.get(), path, "readChars");
  const std::uint64_t count = countElements(space.get());
  // The vector is resized to the element count before the read, so it holds exactly the stored
  // characters, with no terminating zero added.
  bytes.resize(count);
  readWholeDataSet(dataSet.get(), H5T_NATIVE_CHAR, bytes.data(), count, path, "readChars");
}

// Always makes a new dataset: a name already taken makes H5Dcreate2 fail and the method throws,
// where writeVector would open the existing one. Groups on the path must exist, since the default
// link properties create none. The default creation properties give plain contiguous storage
// without a filter, whatever the size.
void HDF5File::writeChars(const Hdf5Path& path, const char* bytes, std::uint64_t size) {
  Hdf5FileCall call(impl_->mutex);
  const hsize_t extent = size;
  const Hdf5Handle space(H5Screate_simple(1, &extent, nullptr), H5Sclose);
  const Hdf5Handle dataSet(H5Dcreate2(impl_->id(), path.toString().c_str(), H5T_NATIVE_CHAR, space.get(), H5P_DEFAULT,
                                      H5P_DEFAULT, H5P_DEFAULT),
                           JournalingFileDriver::closeDataSet);
  // One test covers both handles: with an invalid extent H5Dcreate2 fails as well.
  if (!space.valid() || !dataSet.valid()) {
    throwHdf5Failure("HDF5File::writeChars : Cannot create dataset " + path.toString());
  }
  writeWholeDataSet(dataSet.get(), H5T_NATIVE_CHAR, bytes, size, path, "writeChars");
}

}  // namespace tavri::ms::storage::hdf5
