/*
 * Wraps the file layer's typed reads and writes so that callers get values back instead of passing
 * variables to fill. The plain readers go straight to the dataset, while the IfPresent ones ask
 * for the element first and otherwise return an empty value or the fallback. Intervals share one
 * flat layout between writer and reader, so both must change together.
 */
#include "tavri/ms/storage/hdf5/StoredValues.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

namespace tavri::ms::storage::hdf5 {

void writeIntervals(HDF5File& file, const Hdf5Path& path, const MzRange::Range& intervals) {
  std::vector<double> bounds;
  bounds.reserve(2 * intervals.size());
  // The intervals [1, 2] and [5, 7] are stored as 1, 2, 5, 7.
  for (const auto& interval : intervals) {
    bounds.push_back(interval.lower());
    bounds.push_back(interval.upper());
  }
  file.writeVector(path, bounds);
}

MzRange::Range readIntervals(const HDF5File& file, const Hdf5Path& path) {
  std::vector<double> bounds;
  file.readVector(path, bounds);
  MzRange::Range intervals;
  intervals.reserve(bounds.size() / 2);
  // Five values give the pairs at 0 and 2, and the fifth is left over. Comparing i + 1 with the
  // size, rather than i with the size minus one, keeps the unsigned arithmetic from wrapping on an
  // empty dataset.
  for (std::size_t i = 0; i + 1 < bounds.size(); i += 2) intervals.emplace_back(bounds[i], bounds[i + 1]);
  return intervals;
}

std::vector<double> readDoubles(const HDF5File& file, const Hdf5Path& path) {
  std::vector<double> values;
  file.readVector(path, values);
  return values;
}

std::vector<std::uint64_t> readUnsigned(const HDF5File& file, const Hdf5Path& path) {
  std::vector<std::uint64_t> values;
  file.readVector(path, values);
  return values;
}

StorageMatrix readStorageMatrix(const HDF5File& file, const Hdf5Path& path) {
  StorageMatrix matrix;
  file.readMatrix(path, matrix);
  return matrix;
}

double readDouble(const HDF5File& file, const Hdf5Path& path) {
  double value = 0.0;
  file.readValue(path, value);
  return value;
}

std::int32_t readInt32(const HDF5File& file, const Hdf5Path& path) {
  std::int32_t value = 0;
  file.readValue(path, value);
  return value;
}

std::uint64_t readUnsignedValue(const HDF5File& file, const Hdf5Path& path) {
  std::uint64_t value = 0;
  file.readValue(path, value);
  return value;
}

// A missing dataset and an empty one give the same result; a caller that must tell them apart has
// to ask hasElement itself.
std::vector<double> readVectorIfPresent(const HDF5File& file, const Hdf5Path& path) {
  std::vector<double> values;
  if (file.hasElement(path)) file.readVector(path, values);
  return values;
}

StorageMatrix readMatrixIfPresent(const HDF5File& file, const Hdf5Path& path) {
  StorageMatrix matrix;
  if (file.hasElement(path)) file.readMatrix(path, matrix);
  return matrix;
}

std::int32_t readInt32IfPresent(const HDF5File& file, const Hdf5Path& path, std::int32_t fallback) {
  // Starts as the fallback, so a missing dataset needs no branch of its own.
  std::int32_t value = fallback;
  if (file.hasElement(path)) file.readValue(path, value);
  return value;
}

std::string readStringIfPresent(const HDF5File& file, const Hdf5Path& path) {
  return file.hasElement(path) ? file.getString(path) : std::string();
}

void replaceString(HDF5File& file, const Hdf5Path& path, const std::string& text) {
  // The string is then written as a new dataset, which does not carry over attributes set on the
  // old one.
  if (file.hasElement(path)) file.remove(path);
  file.setString(path, text);
}

}  // namespace tavri::ms::storage::hdf5
