#include "tavri/ms/storage/hdf5/Hdf5FileSupport.h"

#include <array>
#include <cstring>
#include <locale>
#include <sstream>
#include <vector>

#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {
namespace {

herr_t hdf5FileSupportCollectError(unsigned, const H5E_error2_t* error, void* data) {
  auto* collected = static_cast<Hdf5ErrorRecord*>(data);
  if (collected->description.empty() && error->desc != nullptr) {
    collected->description = error->desc;
    if (error->func_name != nullptr) collected->function = error->func_name;
  }
  if (error->min_num == H5E_CANTLOCKFILE) collected->lockRefused = true;
  if (error->maj_num == H5E_VFL && error->min_num == H5E_NOSPACE) collected->noSpace = true;
  return 0;
}

// A value of the file that the integers read cannot hold, as the conversion met it.
struct Hdf5FileSupportRefusal {
  bool refused = false;
  std::string value;
};

template <typename T>
std::string hdf5FileSupportValue(const void* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << +value;
  return text.str();
}

std::string hdf5FileSupportValueText(hid_t type, const void* bytes) {
  const std::size_t size = H5Tget_size(type);
  if (H5Tget_class(type) == H5T_FLOAT) {
    if (size == sizeof(float)) return hdf5FileSupportValue<float>(bytes);
    if (size == sizeof(double)) return hdf5FileSupportValue<double>(bytes);
  } else if (H5Tget_class(type) == H5T_INTEGER) {
    const bool isSigned = H5Tget_sign(type) == H5T_SGN_2;
    switch (size) {
      case 1: return isSigned ? hdf5FileSupportValue<std::int8_t>(bytes) : hdf5FileSupportValue<std::uint8_t>(bytes);
      case 2: return isSigned ? hdf5FileSupportValue<std::int16_t>(bytes) : hdf5FileSupportValue<std::uint16_t>(bytes);
      case 4: return isSigned ? hdf5FileSupportValue<std::int32_t>(bytes) : hdf5FileSupportValue<std::uint32_t>(bytes);
      case 8: return isSigned ? hdf5FileSupportValue<std::int64_t>(bytes) : hdf5FileSupportValue<std::uint64_t>(bytes);
      default: break;
    }
  }
  return "of " + std::to_string(size) + " bytes";
}

// HDF5 clips an integer it cannot hold to the nearest one it can: a -1 in a list of spots
// would read as spot 0. Such a read is refused instead.
H5T_conv_ret_t hdf5FileSupportRefuseConversion(H5T_conv_except_t exception, hid_t sourceType, hid_t, void* source,
                                               void*, void* data) {
  if (exception == H5T_CONV_EXCEPT_PRECISION || exception == H5T_CONV_EXCEPT_TRUNCATE) return H5T_CONV_UNHANDLED;
  auto& refusal = *static_cast<Hdf5FileSupportRefusal*>(data);
  if (!refusal.refused) refusal.value = hdf5FileSupportValueText(sourceType, source);
  refusal.refused = true;
  return H5T_CONV_ABORT;
}

std::string hdf5FileSupportTypeText(hid_t type) {
  const std::string bits = std::to_string(8 * H5Tget_size(type)) + "-bit integer";
  return H5Tget_sign(type) == H5T_SGN_2 ? "signed " + bits : "unsigned " + bits;
}

}  // namespace

Hdf5FileCall::Hdf5FileCall(std::recursive_mutex& mutex) : guard_(mutex) { silenceHdf5ErrorPrinting(); }

// HDF5 keeps its error stack and its printing switch per thread.
void silenceHdf5ErrorPrinting() {
  thread_local bool silenced = false;
  if (!silenced) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    silenced = true;
  }
}

Hdf5ErrorRecord readHdf5ErrorStack() {
  Hdf5ErrorRecord error;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, &hdf5FileSupportCollectError, &error);
  return error;
}

void throwHdf5Failure(const std::string& message) {
  const Hdf5ErrorRecord error = readHdf5ErrorStack();
  const std::string text = error.description.empty() ? message : message + ": " + error.description;
  if (error.noSpace) throw DiskFullException(text);
  throw Hdf5Exception(text);
}

void throwHdf5Failure(const std::string& message, const std::exception& error) {
  const std::string text = message + ": " + error.what();
  if (DiskFullException::isCause(error)) throw DiskFullException(text);
  throw Hdf5Exception(text);
}

void pushHdf5Failure(const char* function, const Hdf5ErrorRecord& failure) {
  H5Epush2(H5E_DEFAULT, __FILE__, function, __LINE__, H5E_ERR_CLS, H5E_VFL,
           failure.noSpace ? H5E_NOSPACE : H5E_WRITEERROR, "%s", failure.description.c_str());
}

void pushDriverError(const char* function, const std::exception& error, hid_t otherwise) {
  // HDF5 has no error of a full disk; its "no space" of memory, under the driver's major number,
  // stands for it.
  const hid_t minor = DiskFullException::isCause(error) ? H5E_NOSPACE : otherwise;
  H5Epush2(H5E_DEFAULT, __FILE__, function, __LINE__, H5E_ERR_CLS, H5E_VFL, minor, "%s", error.what());
}

Hdf5Handle openDataSpace(hid_t dataSet, const Hdf5Path& path, const std::string& operation) {
  Hdf5Handle space(H5Dget_space(dataSet), H5Sclose);
  if (!space.valid()) {
    throwHdf5Failure("HDF5File::" + operation + " : Cannot read the extent of dataset " + path.toString());
  }
  return space;
}

std::uint64_t countElements(hid_t space) {
  const hssize_t count = H5Sget_simple_extent_npoints(space);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::pair<std::uint64_t, std::uint64_t> getShape(hid_t space, const Hdf5Path& path, const std::string& operation) {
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

void selectBlock(hid_t space, std::uint64_t firstRow, std::uint64_t firstColumn, std::uint64_t rows,
                 std::uint64_t columns, const Hdf5Path& path, const std::string& operation) {
  const std::array<hsize_t, 2> start{firstRow, firstColumn};
  const std::array<hsize_t, 2> count{1, 1};
  const std::array<hsize_t, 2> block{rows, columns};
  if (H5Sselect_none(space) < 0 ||
      H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, count.data(), block.data()) < 0) {
    throwHdf5Failure("HDF5File::" + operation + " : Cannot select a block of dataset " + path.toString());
  }
}

void selectFirstElement(hid_t space, const Hdf5Path& path, const std::string& operation) {
  if (countElements(space) == 0) {
    throw Hdf5Exception("HDF5File::" + operation + " : Dataset " + path.toString() + " is empty");
  }
  const int rank = H5Sget_simple_extent_ndims(space);
  if (rank <= 0) return;
  const std::vector<hsize_t> start(static_cast<std::size_t>(rank), 0);
  const std::vector<hsize_t> count(static_cast<std::size_t>(rank), 1);
  if (H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) < 0) {
    throwHdf5Failure("HDF5File::" + operation + " : Cannot select in dataset " + path.toString());
  }
}

void readWholeDataSet(hid_t dataSet, hid_t memoryType, void* buffer, std::uint64_t count, const Hdf5Path& path,
                      const std::string& operation) {
  if (count == 0) return;
  Hdf5FileSupportRefusal refusal;
  Hdf5Handle transfer;
  // Numbers only: bytes (images, texts) are read as they come.
  if (H5Tget_class(memoryType) == H5T_INTEGER && H5Tget_size(memoryType) >= sizeof(std::int32_t)) {
    transfer = Hdf5Handle(H5Pcreate(H5P_DATASET_XFER), H5Pclose);
    if (!transfer.valid() || H5Pset_type_conv_cb(transfer.get(), &hdf5FileSupportRefuseConversion, &refusal) < 0) {
      throwHdf5Failure("HDF5File::" + operation + " : Cannot prepare reading dataset " + path.toString());
    }
  }
  if (H5Dread(dataSet, memoryType, H5S_ALL, H5S_ALL, transfer.valid() ? transfer.get() : H5P_DEFAULT, buffer) < 0) {
    if (refusal.refused) {
      throw Hdf5Exception("HDF5File::" + operation + " : Dataset " + path.toString() + " holds the value " +
                          refusal.value + ", which is no " + hdf5FileSupportTypeText(memoryType));
    }
    throwHdf5Failure("HDF5File::" + operation + " : Cannot read dataset " + path.toString());
  }
}

void writeWholeDataSet(hid_t dataSet, hid_t memoryType, const void* buffer, std::uint64_t count, const Hdf5Path& path,
                       const std::string& operation) {
  const Hdf5Handle space = openDataSpace(dataSet, path, operation);
  const std::uint64_t held = countElements(space.get());
  if (held != count) {
    throw Hdf5Exception("HDF5File::" + operation + " : Dataset " + path.toString() + " holds " + std::to_string(held) +
                        " elements, cannot write " + std::to_string(count));
  }
  if (count == 0) return;
  const hsize_t extent = count;
  const Hdf5Handle memory(H5Screate_simple(1, &extent, nullptr), H5Sclose);
  if (!memory.valid() || H5Dwrite(dataSet, memoryType, memory.get(), H5S_ALL, H5P_DEFAULT, buffer) < 0) {
    throwHdf5Failure("HDF5File::" + operation + " : Cannot write dataset " + path.toString());
  }
}

}  // namespace tavri::ms::storage::hdf5
