#pragma once

// HDF5's C interface stays inside this folder's .cpp files: include this header only there.

#include <hdf5.h>

#include <atomic>
#include <cstdint>

#include "tavri/ms/storage/hdf5/Hdf5DataSet.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"

namespace tavri::ms::storage::hdf5 {

/// Owns one HDF5 identifier and closes it with the matching function.
class Hdf5Handle {
public:
  using Closer = herr_t (*)(hid_t);

  Hdf5Handle() = default;
  Hdf5Handle(hid_t id, Closer closer) : id_(id), closer_(closer) {}
  ~Hdf5Handle() { reset(); }
  Hdf5Handle(Hdf5Handle&& other) noexcept : id_(other.id_), closer_(other.closer_) { other.id_ = H5I_INVALID_HID; }
  Hdf5Handle& operator=(Hdf5Handle&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = other.id_;
      closer_ = other.closer_;
      other.id_ = H5I_INVALID_HID;
    }
    return *this;
  }
  Hdf5Handle(const Hdf5Handle&) = delete;
  Hdf5Handle& operator=(const Hdf5Handle&) = delete;

  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }
  /// Closes now and answers the close function's result (0 when there was nothing to close).
  herr_t close() {
    herr_t result = 0;
    if (id_ >= 0 && closer_ != nullptr) result = closer_(id_);
    id_ = H5I_INVALID_HID;
    return result;
  }
  void reset() { close(); }
  /// Hands the identifier over; this handle no longer closes it.
  hid_t release() {
    const hid_t id = id_;
    id_ = H5I_INVALID_HID;
    return id;
  }

private:
  hid_t id_ = H5I_INVALID_HID;
  Closer closer_ = nullptr;
};

/// What the copies of an Hdf5DataSet share: the identifier, closed at most once.
struct Hdf5DataSet::State {
  State(hid_t dataSetId, Hdf5Path dataSetPath, const void* dataSetOwner, Hdf5Handle dataSetAccess = Hdf5Handle())
      : id(dataSetId), path(std::move(dataSetPath)), owner(dataSetOwner), access(std::move(dataSetAccess)) {}
  ~State() { close(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void close() {
    const hid_t open = id.exchange(H5I_INVALID_HID);
    if (open >= 0) JournalingFileDriver::closeDataSet(open);
  }

  std::atomic<hid_t> id;
  const Hdf5Path path;
  const void* const owner;  ///< the file it was opened through
  /// The access properties it was opened with, for opening it again; none for the defaults.
  const Hdf5Handle access;
  /// Found under the file's mutex by HDF5File::readRowsBeside for the id besideId: where the
  /// values start in the file (UINT64_MAX where they cannot be read beside HDF5) and the shape.
  hid_t besideId = H5I_INVALID_HID;
  std::uint64_t besideOffset = UINT64_MAX;
  std::uint64_t besideRows = 0;
  std::uint64_t besideColumns = 0;
};

}  // namespace tavri::ms::storage::hdf5
