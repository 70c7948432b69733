#include "tavri/ms/storage/hdf5/HDF5File.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/FileNotFoundException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Handle.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/NotHdf5Exception.h"
#include "tavri/platform/ProgramPath.h"
#include "tavri/utils/DiskSpace.h"
#include "tavri/utils/FileLockingTable.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::storage::hdf5 {
namespace {

constexpr H5Z_filter_t kHDF5FileLz4Filter = 32004;
constexpr std::size_t kHDF5FileLongTagLength = 32000;
constexpr std::uint64_t kHDF5FileSingleChunkAbove = 100000;

const utils::Logger& hdf5FileLogger() {
  static const utils::Logger logger("HDF5File");
  return logger;
}

// HDF5 keeps its error stack and its printing switch per thread.
void hdf5FileSilenceErrorPrinting() {
  thread_local bool silenced = false;
  if (!silenced) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    silenced = true;
  }
}

// Every operation holds the file's mutex and keeps HDF5 from printing on its own.
class HDF5FileCall {
public:
  explicit HDF5FileCall(std::recursive_mutex& mutex) : guard_(mutex) { hdf5FileSilenceErrorPrinting(); }

private:
  std::lock_guard<std::recursive_mutex> guard_;
};

struct HDF5FileError {
  std::string description;  ///< of the innermost error, the most specific one
  std::string function;
  bool lockRefused = false;  ///< HDF5's own file lock was refused
};

herr_t hdf5FileCollectError(unsigned, const H5E_error2_t* error, void* data) {
  auto* collected = static_cast<HDF5FileError*>(data);
  if (collected->description.empty() && error->desc != nullptr) {
    collected->description = error->desc;
    if (error->func_name != nullptr) collected->function = error->func_name;
  }
  if (error->min_num == H5E_CANTLOCKFILE) collected->lockRefused = true;
  return 0;
}

// Reads the calling thread's error stack; call it right after the failing HDF5 call.
HDF5FileError hdf5FileLastError() {
  HDF5FileError error;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, &hdf5FileCollectError, &error);
  return error;
}

[[noreturn]] void hdf5FileFail(const std::string& message) {
  const HDF5FileError error = hdf5FileLastError();
  throw Hdf5Exception(error.description.empty() ? message : message + ": " + error.description);
}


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
  return 8;
}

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

HDF5File::DataType hdf5FileDoubleType(HDF5File::FloatStorage storage) {
  return storage == HDF5File::FloatStorage::Float ? HDF5File::DataType::Float : HDF5File::DataType::Double;
}

Hdf5Handle hdf5FileSpaceOf(hid_t dataSet, const Hdf5Path& path, const std::string& operation) {
  Hdf5Handle space(H5Dget_space(dataSet), H5Sclose);
  if (!space.valid()) hdf5FileFail("HDF5File::" + operation + " : Cannot read the extent of dataset " + path.toString());
  return space;
}

std::uint64_t hdf5FileElementCount(hid_t space) {
  const hssize_t count = H5Sget_simple_extent_npoints(space);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

// (rows, columns) of a dataspace: one dimension is one column, a scalar one element.
std::pair<std::uint64_t, std::uint64_t> hdf5FileShape(hid_t space, const Hdf5Path& path, const std::string& operation) {
  const int rank = H5Sget_simple_extent_ndims(space);
  std::array<hsize_t, 2> dims{0, 0};
  if (rank < 0 || rank > 2 || H5Sget_simple_extent_dims(space, dims.data(), nullptr) < 0) {
    throw Hdf5Exception("HDF5File::" + operation + " : Dataset " + path.toString() +
                        " is not a matrix of one or two dimensions");
  }
  if (rank == 0) return {1, 1};
  if (rank == 1) return {dims[0], 1};
  return {dims[0], dims[1]};
}

// Selects the rectangle of a two-dimensional dataspace.
void hdf5FileSelectBlock(hid_t space, std::uint64_t firstRow, std::uint64_t firstColumn, std::uint64_t rows,
                         std::uint64_t columns, const Hdf5Path& path, const std::string& operation) {
  const std::array<hsize_t, 2> start{firstRow, firstColumn};
  const std::array<hsize_t, 2> count{1, 1};
  const std::array<hsize_t, 2> block{rows, columns};
  if (H5Sselect_none(space) < 0 ||
      H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, count.data(), block.data()) < 0) {
    hdf5FileFail("HDF5File::" + operation + " : Cannot select a block of dataset " + path.toString());
  }
}

// Selects the first element of a dataspace; refuses an empty one.
void hdf5FileSelectFirst(hid_t space, const Hdf5Path& path, const std::string& operation) {
  if (hdf5FileElementCount(space) == 0) {
    throw Hdf5Exception("HDF5File::" + operation + " : Dataset " + path.toString() + " is empty");
  }
  const int rank = H5Sget_simple_extent_ndims(space);
  if (rank <= 0) return;
  const std::vector<hsize_t> start(static_cast<std::size_t>(rank), 0);
  const std::vector<hsize_t> count(static_cast<std::size_t>(rank), 1);
  if (H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) < 0) {
    hdf5FileFail("HDF5File::" + operation + " : Cannot select in dataset " + path.toString());
  }
}

// Reads every element into a buffer the caller sized to the element count.
void hdf5FileReadAll(hid_t dataSet, hid_t memoryType, void* buffer, std::uint64_t count, const Hdf5Path& path,
                     const std::string& operation) {
  if (count == 0) return;
  if (H5Dread(dataSet, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) < 0) {
    hdf5FileFail("HDF5File::" + operation + " : Cannot read dataset " + path.toString());
  }
}

// Writes count elements over the whole dataset, which must hold exactly that many.
void hdf5FileWriteAll(hid_t dataSet, hid_t memoryType, const void* buffer, std::uint64_t count, const Hdf5Path& path,
                      const std::string& operation) {
  const Hdf5Handle space = hdf5FileSpaceOf(dataSet, path, operation);
  const std::uint64_t held = hdf5FileElementCount(space.get());
  if (held != count) {
    throw Hdf5Exception("HDF5File::" + operation + " : Dataset " + path.toString() + " holds " + std::to_string(held) +
                        " elements, cannot write " + std::to_string(count));
  }
  if (count == 0) return;
  const hsize_t extent = count;
  const Hdf5Handle memory(H5Screate_simple(1, &extent, nullptr), H5Sclose);
  if (!memory.valid() || H5Dwrite(dataSet, memoryType, memory.get(), H5S_ALL, H5P_DEFAULT, buffer) < 0) {
    hdf5FileFail("HDF5File::" + operation + " : Cannot write dataset " + path.toString());
  }
}

// Text of a string attribute or dataset element read with its own type; variable-length
// strings (as other tools write them) are copied out of the library's buffer.
std::string hdf5FileReadText(hid_t type, const std::function<herr_t(hid_t, void*)>& read, bool& failed) {
  failed = false;
  if (H5Tis_variable_str(type) > 0) {
    char* text = nullptr;
    if (read(type, &text) < 0) {
      failed = true;
      return {};
    }
    std::string result = text != nullptr ? std::string(text) : std::string();
    H5free_memory(text);
    return result;
  }
  std::string result(H5Tget_size(type), '\0');
  if (!result.empty() && read(type, result.data()) < 0) failed = true;
  return result;
}

bool hdf5FileIsUuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

// The root-level dataset a tag value links to, when the value is a link this layer made:
// the prefix followed by a UUID. Other values that merely begin with the prefix are no links.
std::optional<Hdf5Path> hdf5FileTagLink(const std::string& value) {
  if (!utils::startsWith(value, kTagLinkPrefix)) return std::nullopt;
  const std::string rest = value.substr(std::string(kTagLinkPrefix).size());
  if (!hdf5FileIsUuidText(rest)) return std::nullopt;
  return Hdf5Path().append(Hdf5Id(rest));
}

herr_t hdf5FileCollectChild(hid_t group, const char* name, const H5L_info_t* info, void* data) {
  if (info->type != H5L_TYPE_HARD) return 0;
  H5O_info_t object;
  if (H5Oget_info_by_name2(group, name, &object, H5O_INFO_BASIC, H5P_DEFAULT) < 0) return -1;
  auto* children = static_cast<std::vector<std::pair<std::string, H5O_type_t>>*>(data);
  children->emplace_back(name, object.type);
  return 0;
}

herr_t hdf5FileCollectAttributeName(hid_t, const char* name, const H5A_info_t*, void* data) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(name);
  return 0;
}

void hdf5FileUsePluginFolderOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // HDF5 keeps its default plug-in folder (where Debian's LZ4 filter lies) and also looks
    // beside the program; the environment variable would replace the default instead.
    const std::string program = platform::getProgramPath();
    if (!program.empty()) {
      const std::string folder = std::filesystem::path(program).parent_path().string();
      if (H5PLappend(folder.c_str()) < 0) {
        hdf5FileLogger().warning() << "Cannot add " << folder << " to the HDF5 plug-in folders";
      }
    }
    if (H5Zfilter_avail(kHDF5FileLz4Filter) <= 0) {
      hdf5FileLogger().error() << "The HDF5 LZ4 filter (32004) is not available: compressed project data can "
                                  "neither be read nor written";
    }
  });
}

void hdf5FileRequireFilter(H5Z_filter_t filter, const Hdf5Path& path, const std::string& operation) {
  if (H5Zfilter_avail(filter) <= 0) {
    throw Hdf5Exception("HDF5File::" + operation + " : Compression filter " + std::to_string(filter) +
                        " of dataset " + path.toString() +
                        " is not available (HDF5 filter plug-in missing); its data cannot be read or written");
  }
}

}  // namespace

struct HDF5File::Impl {
  std::string fileName;
  int lockHandle = -1;
  bool createdHere = false;
  std::shared_ptr<utils::FileLock> lock;
  Hdf5Handle file;
  std::uint16_t operationCounter = 0;
  mutable std::recursive_mutex mutex;
  bool compression = false;
  std::uint64_t chunkRows = 2048;
  std::uint64_t chunkColumns = 128;
  FreeSpaceProvider freeSpace = &utils::getFreeDiskSpace;
  std::vector<std::weak_ptr<Hdf5DataSet::State>> dataSets;

  ~Impl() {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    hdf5FileSilenceErrorPrinting();
    // Only the datasets opened through this file: HDF5 shares one file among all opens of it.
    for (auto& weak : dataSets) {
      if (auto state = weak.lock()) state->close();
    }
    if (file.valid() && file.close() < 0) {
      const HDF5FileError error = hdf5FileLastError();
      hdf5FileLogger().error() << "H5::Exception occurred while closing the file. Detailed message: "
                               << error.description << ", function name: " << error.function;
    }
    // Unlocked only once HDF5 has written everything back.
    releaseLock();
  }

  hid_t id() const { return file.get(); }

  void takeLock(int flags) {
    lockHandle = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
    if (lockHandle < 0) {
      const int error = errno;
      if (error == ENOENT) throw FileNotFoundException();
      throw Hdf5Exception("HDF5File : Cannot open file " + fileName + " for reading and writing: " +
                          std::generic_category().message(error));
    }
    const auto table = utils::FileLockingTable::instance().lock();
    try {
      if (!table) throw std::runtime_error("the file locking table is gone");
      lock = table->lock(lockHandle);
    } catch (const std::runtime_error& error) {
      hdf5FileLogger().info() << "Cannot lock " << fileName << ": " << error.what();
      releaseLock();
      throw FileLockedException(fileName);
    }
  }

  void releaseLock() {
    if (lockHandle < 0) return;
    if (auto table = utils::FileLockingTable::instance().lock()) table->remove(lockHandle);
    lock.reset();
    ::close(lockHandle);
    lockHandle = -1;
  }

  // Undoes a failed construction: the lock goes, and so does a file this object created.
  void abandon() {
    file.close();
    releaseLock();
    if (createdHere) {
      std::error_code ignored;
      std::filesystem::remove(fileName, ignored);
    }
  }

  void openExisting(hid_t access) {
    const htri_t isHdf5 = H5Fis_hdf5(fileName.c_str());
    if (isHdf5 < 0) throw FileLockedException(fileName);
    if (isHdf5 == 0) throw NotHdf5Exception();
    // Our lock comes first: HDF5 touches no file that another of our programs holds.
    takeLock(O_RDWR);
    file = Hdf5Handle(H5Fopen(fileName.c_str(), H5F_ACC_RDWR, access), H5Fclose);
    if (file.valid()) return;
    const HDF5FileError refusal = hdf5FileLastError();
    if (refusal.lockRefused) {
      abandon();
      throw FileLockedException(fileName);
    }
    // A program that died while writing leaves the file marked as open for writing. Nobody
    // holds it now (both locks were free), so clear the mark instead of asking for h5clear.
    Hdf5Handle clearing(H5Pcopy(access), H5Pclose);
    hbool_t clear = 1;
    if (clearing.valid() && H5Pset(clearing.get(), "clear_status_flags", &clear) >= 0) {
      file = Hdf5Handle(H5Fopen(fileName.c_str(), H5F_ACC_RDWR, clearing.get()), H5Fclose);
    }
    if (!file.valid()) {
      abandon();
      throw Hdf5Exception("HDF5File : Cannot open file " + fileName + ": " + refusal.description);
    }
    hdf5FileLogger().warning() << "File " << fileName
                               << " was not closed by the program that wrote it last; opened it anyway";
  }

  void createNew(hid_t access) {
    const int handle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
      const int error = errno;
      if (error == EEXIST) return openExisting(access);  // someone else made it meanwhile
      throw Hdf5Exception("HDF5File : Cannot create file " + fileName + ": " + std::generic_category().message(error));
    }
    ::close(handle);
    createdHere = true;
    try {
      takeLock(O_RDWR);
    } catch (...) {
      abandon();
      throw;
    }
    file = Hdf5Handle(H5Fcreate(fileName.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access), H5Fclose);
    if (!file.valid() || H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0) {
      const HDF5FileError error = hdf5FileLastError();
      abandon();
      if (error.lockRefused) throw FileLockedException(fileName);
      throw Hdf5Exception("HDF5File : Cannot create file " + fileName + ": " + error.description);
    }
  }

  Hdf5Handle openObject(const Hdf5Path& path) const {
    return Hdf5Handle(H5Oopen(id(), path.toString().c_str(), H5P_DEFAULT), H5Oclose);
  }

  // Type and hard-link count of the object; both callers report failures in the same words.
  H5O_info_t objectInfo(const Hdf5Path& path) const {
    Hdf5Handle object = openObject(path);
    H5O_info_t info;
    if (!object.valid() || H5Oget_info2(object.get(), &info, H5O_INFO_BASIC) < 0) {
      throw Hdf5Exception("HDF5File::getReferenceCount : Cannot open object " + path.toString());
    }
    if (object.close() < 0) throw Hdf5Exception("HDF5File::getReferenceCount : Cannot close object " + path.toString());
    return info;
  }

  Hdf5Handle openDataSet(const Hdf5Path& path, const std::string& operation) const {
    Hdf5Handle dataSet(H5Dopen2(id(), path.toString().c_str(), H5P_DEFAULT), H5Dclose);
    if (!dataSet.valid()) hdf5FileFail("HDF5File::" + operation + " : Cannot open dataset " + path.toString());
    checkFilters(dataSet.get(), path, operation);
    return dataSet;
  }

  // Without its filter HDF5 would hand out empty data and report success.
  static void checkFilters(hid_t dataSet, const Hdf5Path& path, const std::string& operation) {
    const Hdf5Handle properties(H5Dget_create_plist(dataSet), H5Pclose);
    if (!properties.valid()) hdf5FileFail("HDF5File::" + operation + " : Cannot read the properties of " + path.toString());
    const int filters = H5Pget_nfilters(properties.get());
    for (int i = 0; i < filters; ++i) {
      unsigned flags = 0;
      std::size_t values = 0;
      unsigned config = 0;
      const H5Z_filter_t filter = H5Pget_filter2(properties.get(), static_cast<unsigned>(i), &flags, &values, nullptr,
                                                 0, nullptr, &config);
      if (filter < 0) hdf5FileFail("HDF5File::" + operation + " : Cannot read the filters of " + path.toString());
      hdf5FileRequireFilter(filter, path, operation);
    }
  }

  // Opens the dataset at the path, or creates it by the program's chunking rules.
  Hdf5Handle createDataSet(const Hdf5Path& path, hid_t fileType, const std::vector<std::uint64_t>& extent,
                           const std::string& operation) {
    if (H5Lexists(id(), path.toString().c_str(), H5P_DEFAULT) > 0) return openDataSet(path, operation);
    const Hdf5Handle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    if (!properties.valid() || H5Pset_fill_time(properties.get(), H5D_FILL_TIME_NEVER) < 0 ||
        H5Pset_alloc_time(properties.get(), H5D_ALLOC_TIME_LATE) < 0) {
      hdf5FileFail("HDF5File::" + operation + " : Cannot set the creation properties of " + path.toString());
    }
    std::vector<hsize_t> chunk;
    if (extent.size() == 2 && compression) {
      chunk = {std::min(chunkRows, extent[0]), std::min(chunkColumns, extent[1])};
      if (chunk[0] * chunk[1] == 0) chunk.clear();  // an empty dataset stays contiguous
    } else if (extent.size() == 1 && extent[0] > kHDF5FileSingleChunkAbove) {
      chunk = {extent[0]};
    }
    if (!chunk.empty()) {
      hdf5FileRequireFilter(kHDF5FileLz4Filter, path, operation);
      // The filter's one parameter is the number of elements of a chunk, in 32 bits.
      std::uint32_t elements = 1;
      for (hsize_t n : chunk) elements *= static_cast<std::uint32_t>(n);
      const unsigned parameter = elements;
      if (H5Pset_chunk(properties.get(), static_cast<int>(chunk.size()), chunk.data()) < 0 ||
          H5Pset_filter(properties.get(), kHDF5FileLz4Filter, H5Z_FLAG_MANDATORY, 1, &parameter) < 0) {
        hdf5FileFail("HDF5File::" + operation + " : Cannot set chunks and compression of " + path.toString());
      }
    }
    const std::vector<hsize_t> dims(extent.begin(), extent.end());
    const Hdf5Handle space(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), dims.data()), H5Sclose);
    if (!space.valid()) hdf5FileFail("HDF5File::" + operation + " : Cannot make the extent of " + path.toString());
    Hdf5Handle dataSet(H5Dcreate2(id(), path.toString().c_str(), fileType, space.get(), H5P_DEFAULT,
                                  properties.get(), H5P_DEFAULT),
                       H5Dclose);
    if (!dataSet.valid()) hdf5FileFail("HDF5File::" + operation + " : Cannot create dataset " + path.toString());
    return dataSet;
  }

  Hdf5DataSet adopt(Hdf5Handle dataSet, const Hdf5Path& path) {
    dataSets.erase(std::remove_if(dataSets.begin(), dataSets.end(), [](const auto& weak) { return weak.expired(); }),
                   dataSets.end());
    auto state = std::make_shared<Hdf5DataSet::State>(dataSet.release(), path, this);
    dataSets.push_back(state);
    return Hdf5DataSet(state);
  }

  hid_t dataSetId(const Hdf5DataSet& dataSet, const std::string& operation) const {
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

  bool isDataSetAt(const Hdf5Path& path) const {
    if (H5Lexists(id(), path.toString().c_str(), H5P_DEFAULT) <= 0) return false;
    H5O_info_t info;
    return H5Oget_info_by_name2(id(), path.toString().c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) >= 0 &&
           info.type == H5O_TYPE_DATASET;
  }

  // Counts a data operation; every 65,536th flushes, also in the middle of a long run of writes.
  void count() {
    if (++operationCounter == 0) {
      hdf5FileLogger().debug() << "Flushing " << fileName << " after 65536 operations";
      flush();
    }
  }

  void flush() {
    if (H5Fflush(id(), H5F_SCOPE_LOCAL) < 0) hdf5FileFail("HDF5File::flushAndCollect : Cannot flush " + fileName);
    H5garbage_collect();
  }

  template <typename T>
  void readFirst(const Hdf5Path& path, T& value) const {
    const Hdf5Handle dataSet = openDataSet(path, "readValue");
    const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "readValue");
    hdf5FileSelectFirst(space.get(), path, "readValue");
    const Hdf5Handle memory(H5Screate(H5S_SCALAR), H5Sclose);
    if (!memory.valid() ||
        H5Dread(dataSet.get(), hdf5FileMemoryType<T>(), memory.get(), space.get(), H5P_DEFAULT, &value) < 0) {
      hdf5FileFail("HDF5File::readValue : Cannot read dataset " + path.toString());
    }
  }

  // Writes into the one-dimensional dataset at the path, created when missing.
  template <typename T>
  void writeElements(const Hdf5Path& path, DataType fileType, const T* values, std::uint64_t count,
                     const std::string& operation) {
    const Hdf5Handle dataSet = createDataSet(path, hdf5FileNativeType(fileType), {count}, operation);
    hdf5FileWriteAll(dataSet.get(), hdf5FileMemoryType<T>(), values, count, path, operation);
  }

  template <typename Container>
  void readElements(const Hdf5Path& path, Container& values, const std::string& operation) const {
    using T = typename Container::value_type;
    const Hdf5Handle dataSet = openDataSet(path, operation);
    const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, operation);
    const std::uint64_t count = hdf5FileElementCount(space.get());
    values.resize(count);
    if (count > 0) hdf5FileReadAll(dataSet.get(), hdf5FileMemoryType<T>(), &values[0], count, path, operation);
  }

  template <typename T>
  void readMatrix(const Hdf5Path& path, boost::numeric::ublas::matrix<T>& matrix) const {
    const Hdf5Handle dataSet = openDataSet(path, "readMatrix");
    const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "readMatrix");
    const auto [rows, columns] = hdf5FileShape(space.get(), path, "readMatrix");
    matrix.resize(rows, columns, false);
    if (rows * columns > 0) {
      hdf5FileReadAll(dataSet.get(), hdf5FileMemoryType<T>(), &matrix.data()[0], rows * columns, path, "readMatrix");
    }
  }

  template <typename T>
  void writeMatrix(const Hdf5Path& path, DataType fileType, const boost::numeric::ublas::matrix<T>& matrix) {
    const std::uint64_t rows = matrix.size1();
    const std::uint64_t columns = matrix.size2();
    const std::uint64_t bytes = rows * columns * hdf5FileElementSize(fileType);
    checkFreeSpace(compression ? bytes / 7 : bytes);
    const Hdf5Handle dataSet = createDataSet(path, hdf5FileNativeType(fileType), {rows, columns}, "writeMatrix");
    const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "writeMatrix");
    if (hdf5FileShape(space.get(), path, "writeMatrix") != std::make_pair(rows, columns)) {
      throw Hdf5Exception("HDF5File::writeMatrix : Dataset " + path.toString() + " has another shape than " +
                          std::to_string(rows) + " x " + std::to_string(columns));
    }
    if (rows * columns > 0) {
      hdf5FileWriteAll(dataSet.get(), hdf5FileMemoryType<T>(), &matrix.data()[0], rows * columns, path, "writeMatrix");
    }
  }

  template <typename T>
  void readBlock(const Hdf5DataSet& handle, boost::numeric::ublas::matrix<T>& matrix, std::uint64_t firstRow,
                 std::uint64_t lastRow, std::uint64_t firstColumn, std::uint64_t lastColumn) const {
    const hid_t dataSet = dataSetId(handle, "readBlock");
    const Hdf5Path path = handle.getPath();
    const Hdf5Handle space = hdf5FileSpaceOf(dataSet, path, "readBlock");
    const auto [rows, columns] = hdf5FileShape(space.get(), path, "readBlock");
    constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();
    if (lastRow == kToTheEnd && rows > 0) lastRow = rows - 1;
    if (lastColumn == kToTheEnd && columns > 0) lastColumn = columns - 1;
    if (H5Sget_simple_extent_ndims(space.get()) != 2 || firstRow > lastRow || lastRow >= rows ||
        firstColumn > lastColumn || lastColumn >= columns) {
      throw Hdf5Exception("HDF5File::readBlock : Rows " + std::to_string(firstRow) + " to " + std::to_string(lastRow) +
                          ", columns " + std::to_string(firstColumn) + " to " + std::to_string(lastColumn) +
                          " lie outside dataset " + path.toString() + " of " + std::to_string(rows) + " x " +
                          std::to_string(columns));
    }
    const std::uint64_t height = lastRow - firstRow + 1;
    const std::uint64_t width = lastColumn - firstColumn + 1;
    hdf5FileSelectBlock(space.get(), firstRow, firstColumn, height, width, path, "readBlock");
    const std::array<hsize_t, 2> shape{height, width};
    const Hdf5Handle memory(H5Screate_simple(2, shape.data(), nullptr), H5Sclose);
    matrix.resize(height, width, false);
    if (!memory.valid() || H5Dread(dataSet, hdf5FileMemoryType<T>(), memory.get(), space.get(), H5P_DEFAULT,
                                   &matrix.data()[0]) < 0) {
      hdf5FileFail("HDF5File::readBlock : Cannot read dataset " + path.toString());
    }
  }

  void checkFreeSpace(std::uint64_t bytes) const {
    const double needed = static_cast<double>(bytes) * 1.1;
    const std::uint64_t available = freeSpace(fileName);
    if (needed > static_cast<double>(available)) {
      std::ostringstream text;
      text.imbue(std::locale::classic());
      text << "Disk full, Available: " << available / 1048576 << "MB, Needed: " << needed / 1048576.0 << "MB";
      hdf5FileLogger().error() << text.str();
      throw Hdf5Exception(text.str());
    }
  }

  std::vector<Hdf5Id> children(const Hdf5Path& path, bool groups, bool datasets, const std::string& operation) const {
    const Hdf5Handle group(H5Gopen2(id(), path.toString().c_str(), H5P_DEFAULT), H5Gclose);
    if (!group.valid()) hdf5FileFail("HDF5File::" + operation + " : Cannot open group " + path.toString());
    std::vector<std::pair<std::string, H5O_type_t>> found;
    hsize_t index = 0;
    if (H5Literate(group.get(), H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectChild, &found) < 0) {
      hdf5FileFail("HDF5File::" + operation + " : Cannot list the members of " + path.toString());
    }
    std::vector<Hdf5Id> result;
    for (const auto& [name, type] : found) {
      if ((groups && type == H5O_TYPE_GROUP) || (datasets && type == H5O_TYPE_DATASET)) result.emplace_back(name);
    }
    return result;
  }
};

HDF5File::HDF5File(const std::string& fileName, bool create) : impl_(std::make_unique<Impl>()) {
  HDF5FileCall call(impl_->mutex);
  impl_->fileName = fileName;
  hdf5FileUsePluginFolderOnce();

  const Hdf5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  if (!access.valid() || H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST) < 0 ||
      H5Pset_meta_block_size(access.get(), 0x10000) < 0 ||
      H5Pset_cache(access.get(), 0, 1000003, 64 * 1024 * 1024, 0.0) < 0) {
    hdf5FileFail("HDF5File : Cannot set the access properties of " + fileName);
  }

  std::error_code error;
  const auto status = std::filesystem::status(fileName, error);
  const bool exists = !error && status.type() != std::filesystem::file_type::not_found;
  if (exists) {
    impl_->openExisting(access.get());
  } else {
    if (!create) throw FileNotFoundException();
    impl_->createNew(access.get());
  }
}

HDF5File::~HDF5File() = default;

bool HDF5File::hasElement(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  return H5Lexists(impl_->id(), path.toString().c_str(), H5P_DEFAULT) > 0;
}

bool HDF5File::isGroup(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  return impl_->objectInfo(path).type == H5O_TYPE_GROUP;
}

std::uint32_t HDF5File::getReferenceCount(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  return impl_->objectInfo(path).rc;
}

void HDF5File::createGroup(const Hdf5Path& path) {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle group(H5Gcreate2(impl_->id(), path.toString().c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                         H5Gclose);
  if (!group.valid()) hdf5FileFail("HDF5File::createGroup : Cannot create group " + path.toString());
}

void HDF5File::link(const Hdf5Path& target, const Hdf5Path& linkPath) {
  HDF5FileCall call(impl_->mutex);
  if (H5Lcreate_hard(impl_->id(), target.toString().c_str(), impl_->id(), linkPath.toString().c_str(), H5P_DEFAULT,
                     H5P_DEFAULT) < 0) {
    hdf5FileFail("HDF5File::link : Cannot link " + linkPath.toString() + " to " + target.toString());
  }
}

void HDF5File::move(const Hdf5Path& from, const Hdf5Path& to) {
  HDF5FileCall call(impl_->mutex);
  if (H5Lmove(impl_->id(), from.toString().c_str(), impl_->id(), to.toString().c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
    hdf5FileFail("HDF5File::move : Cannot move " + from.toString() + " to " + to.toString());
  }
}

void HDF5File::copy(const Hdf5Path& from, const Hdf5Path& to) {
  HDF5FileCall call(impl_->mutex);
  // A failed copy must not pass unnoticed: snapshots rely on it.
  if (H5Ocopy(impl_->id(), from.toString().c_str(), impl_->id(), to.toString().c_str(), H5P_DEFAULT, H5P_DEFAULT) <
      0) {
    hdf5FileFail("HDF5File::copy : Cannot copy " + from.toString() + " to " + to.toString());
  }
}

void HDF5File::remove(const Hdf5Path& path) {
  HDF5FileCall call(impl_->mutex);
  // A group linked from elsewhere too keeps its members for the other names.
  if (isGroup(path) && getReferenceCount(path) == 1) {
    for (const Hdf5Id& child : getChildElements(path)) remove(path.append(child));
  }
  if (H5Ldelete(impl_->id(), path.toString().c_str(), H5P_DEFAULT) < 0) {
    hdf5FileFail("HDF5File::remove : Cannot remove " + path.toString());
  }
}

std::vector<Hdf5Id> HDF5File::getChildElements(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  return impl_->children(path, true, true, "getChildElements");
}

std::vector<Hdf5Id> HDF5File::getChildGroups(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  return impl_->children(path, true, false, "getChildGroups");
}

std::vector<Hdf5Id> HDF5File::getChildDatasets(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  return impl_->children(path, false, true, "getChildDatasets");
}

Hdf5DataSet HDF5File::openDataSet(const Hdf5Path& path) {
  HDF5FileCall call(impl_->mutex);
  return impl_->adopt(impl_->openDataSet(path, "openDataSet"), path);
}

Hdf5DataSet HDF5File::createDataSet2D(const Hdf5Path& path, DataType fileType, std::uint64_t rows,
                                      std::uint64_t columns) {
  HDF5FileCall call(impl_->mutex);
  return impl_->adopt(impl_->createDataSet(path, hdf5FileNativeType(fileType), {rows, columns}, "createDataSet2D"),
                      path);
}

Hdf5DataSet HDF5File::createDataSet1D(const Hdf5Path& path, DataType fileType, std::uint64_t count) {
  HDF5FileCall call(impl_->mutex);
  return impl_->adopt(impl_->createDataSet(path, hdf5FileNativeType(fileType), {count}, "createDataSet1D"), path);
}

std::pair<std::uint64_t, std::uint64_t> HDF5File::getDimensions(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "getDimensions");
  const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "getDimensions");
  return hdf5FileShape(space.get(), path, "getDimensions");
}

std::pair<std::uint64_t, std::uint64_t> HDF5File::getDimensions(const Hdf5DataSet& dataSet) const {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle space =
      hdf5FileSpaceOf(impl_->dataSetId(dataSet, "getDimensions"), dataSet.getPath(), "getDimensions");
  return hdf5FileShape(space.get(), dataSet.getPath(), "getDimensions");
}

std::uint64_t HDF5File::getNumberOfElements(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "getNumberOfElements");
  const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "getNumberOfElements");
  return hdf5FileElementCount(space.get());
}

bool HDF5File::isCompressed(const Hdf5DataSet& dataSet) const {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle properties(H5Dget_create_plist(impl_->dataSetId(dataSet, "isCompressed")), H5Pclose);
  const int filters = properties.valid() ? H5Pget_nfilters(properties.get()) : -1;
  if (filters < 0) hdf5FileFail("HDF5File::isCompressed : Cannot read the filters of " + dataSet.getPath().toString());
  return filters > 0;
}


void HDF5File::readValue(const Hdf5Path& path, std::int32_t& value) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readFirst(path, value);
}

void HDF5File::readValue(const Hdf5Path& path, double& value) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readFirst(path, value);
}

void HDF5File::readValue(const Hdf5Path& path, std::uint64_t& value) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readFirst(path, value);
}

void HDF5File::writeValue(const Hdf5Path& path, std::int32_t value) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::Int32, &value, 1, "writeValue");
}

void HDF5File::writeValue(const Hdf5Path& path, double value) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::Double, &value, 1, "writeValue");
}

void HDF5File::writeValue(const Hdf5Path& path, std::uint64_t value) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::UInt64, &value, 1, "writeValue");
}

void HDF5File::readVector(const Hdf5Path& path, std::vector<std::uint64_t>& values) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readElements(path, values, "readVector");
  impl_->count();
}

void HDF5File::readVector(const Hdf5Path& path, std::vector<double>& values) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readElements(path, values, "readVector");
  impl_->count();
}

void HDF5File::readVector(const Hdf5Path& path, DoubleVector& values) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readElements(path, values, "readVector");
  impl_->count();
}

void HDF5File::writeVector(const Hdf5Path& path, const std::vector<std::uint64_t>& values) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeElements(path, DataType::UInt64, values.data(), values.size(), "writeVector");
  impl_->count();
}

void HDF5File::writeVector(const Hdf5Path& path, const std::vector<double>& values, FloatStorage storage) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeElements(path, hdf5FileDoubleType(storage), values.data(), values.size(), "writeVector");
  impl_->count();
}

void HDF5File::writeVector(const Hdf5Path& path, const DoubleVector& values, FloatStorage storage) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeElements(path, hdf5FileDoubleType(storage), values.empty() ? nullptr : &values[0], values.size(),
                       "writeVector");
  impl_->count();
}

void HDF5File::readMatrix(const Hdf5Path& path, IntMatrix& matrix) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readMatrix(path, matrix);
  impl_->count();
}

void HDF5File::readMatrix(const Hdf5Path& path, DoubleMatrix& matrix) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readMatrix(path, matrix);
  impl_->count();
}

void HDF5File::writeMatrix(const Hdf5Path& path, const IntMatrix& matrix) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeMatrix(path, DataType::Int32, matrix);
  impl_->count();
}

void HDF5File::writeMatrix(const Hdf5Path& path, const DoubleMatrix& matrix, FloatStorage storage) {
  HDF5FileCall call(impl_->mutex);
  impl_->writeMatrix(path, hdf5FileDoubleType(storage), matrix);
  impl_->count();
}

void HDF5File::readBlock(const Hdf5DataSet& dataSet, FloatMatrix& matrix, std::uint64_t firstRow,
                         std::uint64_t lastRow, std::uint64_t firstColumn, std::uint64_t lastColumn) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readBlock(dataSet, matrix, firstRow, lastRow, firstColumn, lastColumn);
  impl_->count();
}

void HDF5File::readBlock(const Hdf5DataSet& dataSet, DoubleMatrix& matrix, std::uint64_t firstRow,
                         std::uint64_t lastRow, std::uint64_t firstColumn, std::uint64_t lastColumn) const {
  HDF5FileCall call(impl_->mutex);
  impl_->readBlock(dataSet, matrix, firstRow, lastRow, firstColumn, lastColumn);
  impl_->count();
}

void HDF5File::writeBlock(const Hdf5DataSet& dataSet, const FloatMatrix& matrix, std::uint64_t firstRow,
                          std::uint64_t firstColumn) {
  HDF5FileCall call(impl_->mutex);
  const hid_t id = impl_->dataSetId(dataSet, "writeBlock");
  const Hdf5Path path = dataSet.getPath();
  const Hdf5Handle type(H5Dget_type(id), H5Tclose);
  if (!type.valid()) hdf5FileFail("HDF5File::writeBlock : Cannot read the type of dataset " + path.toString());
  const std::uint64_t height = matrix.size1();
  const std::uint64_t width = matrix.size2();
  const std::uint64_t bytes = height * width * H5Tget_size(type.get());
  checkFreeSpace(isCompressed(dataSet) ? bytes / 7 : bytes);
  const Hdf5Handle space = hdf5FileSpaceOf(id, path, "writeBlock");
  const auto [rows, columns] = hdf5FileShape(space.get(), path, "writeBlock");
  if (H5Sget_simple_extent_ndims(space.get()) != 2 || firstRow > rows || height > rows - firstRow ||
      firstColumn > columns || width > columns - firstColumn) {
    throw Hdf5Exception("HDF5File::writeBlock : A block of " + std::to_string(height) + " x " + std::to_string(width) +
                        " at row " + std::to_string(firstRow) + ", column " + std::to_string(firstColumn) +
                        " does not fit into dataset " + path.toString() + " of " + std::to_string(rows) + " x " +
                        std::to_string(columns));
  }
  if (height * width > 0) {
    hdf5FileSelectBlock(space.get(), firstRow, firstColumn, height, width, path, "writeBlock");
    const std::array<hsize_t, 2> shape{height, width};
    const Hdf5Handle memory(H5Screate_simple(2, shape.data(), nullptr), H5Sclose);
    if (!memory.valid() ||
        H5Dwrite(id, H5T_NATIVE_FLOAT, memory.get(), space.get(), H5P_DEFAULT, &matrix.data()[0]) < 0) {
      hdf5FileFail("HDF5File::writeBlock : Cannot write dataset " + path.toString());
    }
  }
  impl_->count();
}

void HDF5File::readChars(const Hdf5Path& path, std::vector<char>& bytes) const {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "readChars");
  const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "readChars");
  const std::uint64_t count = hdf5FileElementCount(space.get());
  bytes.resize(count);
  hdf5FileReadAll(dataSet.get(), H5T_NATIVE_CHAR, bytes.data(), count, path, "readChars");
}

void HDF5File::writeChars(const Hdf5Path& path, const char* bytes, std::uint64_t size) {
  HDF5FileCall call(impl_->mutex);
  const hsize_t extent = size;
  const Hdf5Handle space(H5Screate_simple(1, &extent, nullptr), H5Sclose);
  const Hdf5Handle dataSet(H5Dcreate2(impl_->id(), path.toString().c_str(), H5T_NATIVE_CHAR, space.get(),
                                      H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                           H5Dclose);
  if (!space.valid() || !dataSet.valid()) hdf5FileFail("HDF5File::writeChars : Cannot create dataset " + path.toString());
  hdf5FileWriteAll(dataSet.get(), H5T_NATIVE_CHAR, bytes, size, path, "writeChars");
}

std::string HDF5File::getString(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "getString");
  const Hdf5Handle type(H5Dget_type(dataSet.get()), H5Tclose);
  const Hdf5Handle space = hdf5FileSpaceOf(dataSet.get(), path, "getString");
  hdf5FileSelectFirst(space.get(), path, "getString");
  const hsize_t one = 1;
  const Hdf5Handle memory(H5Screate_simple(1, &one, nullptr), H5Sclose);
  bool failed = !type.valid() || !memory.valid();
  std::string text;
  if (!failed) {
    text = hdf5FileReadText(
        type.get(),
        [&](hid_t memoryType, void* buffer) {
          return H5Dread(dataSet.get(), memoryType, memory.get(), space.get(), H5P_DEFAULT, buffer);
        },
        failed);
  }
  if (failed) throw Hdf5Exception("HDF5File::getString : Unable to read string from file " + path.toString());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  impl_->count();
  return text;
}

void HDF5File::setString(const Hdf5Path& path, const std::string& text) {
  HDF5FileCall call(impl_->mutex);
  const Hdf5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  if (!type.valid() || H5Tset_size(type.get(), text.size()) < 0) {
    throw Hdf5Exception("HDF5File::setString : Unable to set string size" + path.toString());
  }
  if (H5Tset_strpad(type.get(), H5T_STR_NULLTERM) < 0) {
    throw Hdf5Exception("HDF5File::setString : Unable to set strpad" + path.toString());
  }
  const Hdf5Handle dataSet = impl_->createDataSet(path, type.get(), {1}, "setString");
  hdf5FileWriteAll(dataSet.get(), type.get(), text.data(), 1, path, "setString");
  impl_->count();
}

std::string HDF5File::getAttribute(const Hdf5Path& path, const std::string& name) const {
  HDF5FileCall call(impl_->mutex);
  const std::string where = path.toString();
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::getAttribute : Cannot open dataset " + where);
  const htri_t exists = H5Aexists(object.get(), name.c_str());
  if (exists < 0) throw Hdf5Exception("HDF5File::getAttribute : Cannot obtain attribute information " + where);
  std::string text;
  if (exists > 0) {
    const Hdf5Handle attribute(H5Aopen(object.get(), name.c_str(), H5P_DEFAULT), H5Aclose);
    if (!attribute.valid()) throw Hdf5Exception("HDF5File::getAttribute : Cannot open attribute " + where);
    const Hdf5Handle type(H5Aget_type(attribute.get()), H5Tclose);
    bool failed = !type.valid();
    if (!failed) {
      text = hdf5FileReadText(
          type.get(), [&](hid_t memoryType, void* buffer) { return H5Aread(attribute.get(), memoryType, buffer); },
          failed);
    }
    if (failed) throw Hdf5Exception("HDF5File::getAttribute : Cannot read attribute " + where);
  }
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getAttribute : Cannot close object " + where);
  return text;
}

std::string HDF5File::getTag(const Hdf5Path& path, const std::string& name) const {
  HDF5FileCall call(impl_->mutex);
  std::string value = getAttribute(path, name);
  const auto link = hdf5FileTagLink(value);
  if (link && impl_->isDataSetAt(*link)) value = getString(*link);
  impl_->count();
  return value;
}

std::vector<std::string> HDF5File::getTags(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::getTags : Cannot open dataset " + path.toString());
  std::vector<std::string> names;
  hsize_t index = 0;
  if (H5Aiterate2(object.get(), H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectAttributeName, &names) < 0) {
    hdf5FileFail("HDF5File::getTags : Cannot list the attributes of " + path.toString());
  }
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getTags : Cannot close dataset " + path.toString());
  return names;
}

std::map<std::string, std::string> HDF5File::getTagValues(const Hdf5Path& path) const {
  HDF5FileCall call(impl_->mutex);
  const std::string where = path.toString();
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::getTagValues : Cannot open dataset " + where);
  std::vector<std::string> names;
  hsize_t index = 0;
  if (H5Aiterate2(object.get(), H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectAttributeName, &names) < 0) {
    hdf5FileFail("HDF5File::getTagValues : Cannot list the attributes of " + where);
  }
  std::map<std::string, std::string> values;
  for (const auto& name : names) {
    const Hdf5Handle attribute(H5Aopen(object.get(), name.c_str(), H5P_DEFAULT), H5Aclose);
    const Hdf5Handle type(attribute.valid() ? H5Aget_type(attribute.get()) : H5I_INVALID_HID, H5Tclose);
    bool failed = !type.valid();
    std::string text;
    if (!failed) {
      text = hdf5FileReadText(
          type.get(), [&](hid_t memoryType, void* buffer) { return H5Aread(attribute.get(), memoryType, buffer); },
          failed);
    }
    if (failed) throw Hdf5Exception("HDF5File::getTagValues : Cannot read attribute " + name + " of " + where);
    values.emplace(name, std::move(text));
  }
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getTagValues : Cannot close object " + where);
  for (auto& entry : values) {
    const auto link = hdf5FileTagLink(entry.second);
    if (link && impl_->isDataSetAt(*link)) entry.second = getString(*link);
    impl_->count();
  }
  return values;
}

bool HDF5File::hasTag(const Hdf5Path& path, const std::string& name) const {
  HDF5FileCall call(impl_->mutex);
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::hasTag : Cannot open dataset " + path.toString());
  const htri_t exists = H5Aexists(object.get(), name.c_str());
  if (object.close() < 0) throw Hdf5Exception("HDF5File::hasTag : Cannot close object " + path.toString());
  if (exists < 0) throw Hdf5Exception("HDF5File::hasTag : Cannot obtain attribute information " + path.toString());
  return exists > 0;
}

void HDF5File::setTag(const Hdf5Path& path, const std::string& name, const std::string& value) {
  HDF5FileCall call(impl_->mutex);
  const std::string where = path.toString();
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::setTag : Cannot open dataset " + where);
  const htri_t exists = H5Aexists(object.get(), name.c_str());
  if (exists < 0) throw Hdf5Exception("HDF5File::setTag : Cannot obtain attribute information " + where);

  // Long values, and values that would read as a link, live in a string dataset of their own.
  std::string stored = value;
  std::optional<Hdf5Path> link;
  if (value.size() > kHDF5FileLongTagLength || utils::startsWith(value, kTagLinkPrefix)) {
    const Hdf5Id id = Hdf5Id::generate();
    link = Hdf5Path().append(id);
    setString(*link, value);
    stored = kTagLinkPrefix + id.toString();
  }
  try {
    if (exists > 0) removeTag(path, name);
    if (!stored.empty()) {
      const Hdf5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
      if (!type.valid() || H5Tset_size(type.get(), stored.size()) < 0) {
        throw Hdf5Exception("HDF5File::setTag : Cannot set string size " + where);
      }
      if (H5Tset_strpad(type.get(), H5T_STR_NULLTERM) < 0) {
        throw Hdf5Exception("HDF5File::setTag : Cannot set strpad " + where);
      }
      const hsize_t one = 1;
      const Hdf5Handle space(H5Screate_simple(1, &one, nullptr), H5Sclose);
      Hdf5Handle attribute(H5Acreate2(object.get(), name.c_str(), type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT),
                           H5Aclose);
      if (!space.valid() || !attribute.valid()) throw Hdf5Exception("HDF5File::setTag : Cannot create attribute " + where);
      if (H5Awrite(attribute.get(), type.get(), stored.data()) < 0) {
        attribute.close();
        H5Adelete(object.get(), name.c_str());
        throw Hdf5Exception("HDF5File::setTag : Cannot write attribute " + where);
      }
    }
  } catch (...) {
    if (link) {
      // The value never reached the tag: its dataset would only waste space.
      H5Ldelete(impl_->id(), link->toString().c_str(), H5P_DEFAULT);
    }
    throw;
  }
  if (object.close() < 0) throw Hdf5Exception("HDF5File::setTag : Cannot close dataset " + where);
  impl_->count();
}

void HDF5File::removeTag(const Hdf5Path& path, const std::string& name) {
  HDF5FileCall call(impl_->mutex);
  const auto link = hdf5FileTagLink(getAttribute(path, name));
  if (link && impl_->isDataSetAt(*link)) remove(*link);
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::removeTag : Cannot open dataset " + path.toString());
  const herr_t removed = H5Adelete(object.get(), name.c_str());
  if (object.close() < 0) throw Hdf5Exception("HDF5File::removeTag : Cannot close object " + path.toString());
  if (removed < 0) throw Hdf5Exception("HDF5File::removeTag : Cannot remove attribute " + path.toString());
  impl_->count();
}

void HDF5File::checkFreeSpace(std::uint64_t bytes) const {
  HDF5FileCall call(impl_->mutex);
  impl_->checkFreeSpace(bytes);
}

void HDF5File::countOperation() {
  HDF5FileCall call(impl_->mutex);
  impl_->count();
}

void HDF5File::flushAndCollect() {
  HDF5FileCall call(impl_->mutex);
  impl_->flush();
}

std::string HDF5File::getFileName() const {
  HDF5FileCall call(impl_->mutex);
  return impl_->fileName;
}

std::uint64_t HDF5File::getFileSize() const {
  HDF5FileCall call(impl_->mutex);
  hsize_t size = 0;
  if (H5Fget_filesize(impl_->id(), &size) < 0) {
    hdf5FileLogger().error() << "Error obtaining the file size";
    return 0;
  }
  return size;
}

void HDF5File::setCompression(bool on) {
  HDF5FileCall call(impl_->mutex);
  impl_->compression = on;
}

void HDF5File::setChunkRows(std::uint64_t rows) {
  HDF5FileCall call(impl_->mutex);
  impl_->chunkRows = rows;
}

void HDF5File::setChunkColumns(std::uint64_t columns) {
  HDF5FileCall call(impl_->mutex);
  impl_->chunkColumns = columns;
}

void HDF5File::setFreeSpaceProvider(FreeSpaceProvider provider) {
  HDF5FileCall call(impl_->mutex);
  impl_->freeSpace = std::move(provider);
}

std::recursive_mutex& HDF5File::getMutex() const { return impl_->mutex; }

}  // namespace tavri::ms::storage::hdf5
