#pragma once

// Folder-private: the HDF5 file layer's error stack and dataspace helpers. Include it only in
// this folder's .cpp files (it brings HDF5's C interface along).

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "tavri/ms/storage/hdf5/Hdf5Handle.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

/// Held by every operation of an HDF5File: takes the file's mutex and keeps HDF5 from printing
/// its error stack on its own (a per-thread switch).
class Hdf5FileCall {
public:
  explicit Hdf5FileCall(std::recursive_mutex& mutex);

private:
  std::lock_guard<std::recursive_mutex> guard_;
};

/// Turns HDF5 printing off for the calling thread, once.
void silenceHdf5ErrorPrinting();

/// What the calling thread's HDF5 error stack says about the last failure.
struct Hdf5ErrorRecord {
  std::string description;  ///< of the innermost error, the most specific one
  std::string function;
  bool lockRefused = false;  ///< HDF5's own file lock was refused
  bool noSpace = false;      ///< the file's driver met a full disk (see pushDriverError)
};

/// Reads the calling thread's error stack; call it right after the failing HDF5 call.
Hdf5ErrorRecord readHdf5ErrorStack();

/// Throws Hdf5Exception with the message and, when there is one, the stack's description;
/// DiskFullException where the stack says that the disk is full.
[[noreturn]] void throwHdf5Failure(const std::string& message);
/// Throws Hdf5Exception "<message>: <error's text>", or DiskFullException when the error is a
/// full disk or quota.
[[noreturn]] void throwHdf5Failure(const std::string& message, const std::exception& error);
/// Pushes the failure read from an error stack onto the calling thread's stack again.
void pushHdf5Failure(const char* function, const Hdf5ErrorRecord& failure);
/// Pushes the failure of the file driver's call onto the calling thread's HDF5 error stack, a full
/// disk as such.
void pushDriverError(const char* function, const std::exception& error, hid_t otherwise);

// Dataspaces. Every failure names the operation ("HDF5File::<operation> : …") and the path.

Hdf5Handle openDataSpace(hid_t dataSet, const Hdf5Path& path, const std::string& operation);
/// 0 when HDF5 cannot tell.
std::uint64_t countElements(hid_t space);
/// (rows, columns) of a dataspace: one dimension is one column, a scalar one element.
std::pair<std::uint64_t, std::uint64_t> getShape(hid_t space, const Hdf5Path& path, const std::string& operation);
/// Selects the rectangle of a two-dimensional dataspace.
void selectBlock(hid_t space, std::uint64_t firstRow, std::uint64_t firstColumn, std::uint64_t rows,
                 std::uint64_t columns, const Hdf5Path& path, const std::string& operation);
/// Selects the first element of a dataspace; refuses an empty one.
void selectFirstElement(hid_t space, const Hdf5Path& path, const std::string& operation);
/// Reads every element into a buffer the caller sized to the element count.
void readWholeDataSet(hid_t dataSet, hid_t memoryType, void* buffer, std::uint64_t count, const Hdf5Path& path,
                      const std::string& operation);
/// Writes count elements over the whole dataset, which must hold exactly that many.
void writeWholeDataSet(hid_t dataSet, hid_t memoryType, const void* buffer, std::uint64_t count, const Hdf5Path& path,
                       const std::string& operation);

}  // namespace tavri::ms::storage::hdf5
