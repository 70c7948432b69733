#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

// Reading and writing the values that several kinds of stored results share.

namespace tavri::ms::storage::hdf5 {

/// The intervals flattened as lower, upper, lower, upper, ... (doubles); no intervals give an
/// empty dataset.
void writeIntervals(HDF5File& file, const Hdf5Path& path, const MzRange::Range& intervals);

/// The intervals of the doubles taken in pairs; a trailing single value is ignored. A pair
/// whose upper bound is not at or above its lower bound throws std::runtime_error
/// "boost::interval: empty interval created".
MzRange::Range readIntervals(const HDF5File& file, const Hdf5Path& path);

/// The values of a dataset that must exist; the HDF5 library's error otherwise.
std::vector<double> readDoubles(const HDF5File& file, const Hdf5Path& path);
std::vector<std::uint64_t> readUnsigned(const HDF5File& file, const Hdf5Path& path);
StorageMatrix readStorageMatrix(const HDF5File& file, const Hdf5Path& path);
/// The first element of a dataset that must exist.
double readDouble(const HDF5File& file, const Hdf5Path& path);
std::int32_t readInt32(const HDF5File& file, const Hdf5Path& path);
std::uint64_t readUnsignedValue(const HDF5File& file, const Hdf5Path& path);

/// The doubles of the dataset; empty when there is none.
std::vector<double> readVectorIfPresent(const HDF5File& file, const Hdf5Path& path);

/// The matrix of the dataset; empty when there is none.
StorageMatrix readMatrixIfPresent(const HDF5File& file, const Hdf5Path& path);

/// The first 32-bit integer of the dataset; the fallback when there is none.
std::int32_t readInt32IfPresent(const HDF5File& file, const Hdf5Path& path, std::int32_t fallback);

/// The text of the string dataset; empty when there is none.
std::string readStringIfPresent(const HDF5File& file, const Hdf5Path& path);

/// A string dataset replaced whole, so that a longer text is never cut to an older length.
void replaceString(HDF5File& file, const Hdf5Path& path, const std::string& text);

/// Every object as the kind; an object of another kind is an empty entry.
template <typename Kind>
std::vector<std::shared_ptr<Kind>> castObjects(const std::vector<std::shared_ptr<StorageObject>>& objects) {
  std::vector<std::shared_ptr<Kind>> result;
  result.reserve(objects.size());
  for (const auto& object : objects) result.push_back(std::dynamic_pointer_cast<Kind>(object));
  return result;
}

}  // namespace tavri::ms::storage::hdf5
