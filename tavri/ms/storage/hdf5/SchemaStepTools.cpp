#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

namespace tavri::ms::storage::hdf5 {

Hdf5Path getLegacyNormalizationsPath() {
  return Hdf5Path().append(kSpectraGroups).append(kInitialMeasurement).append(kNormalizations);
}

std::string getLastPathComponent(const std::string& text) {
  const auto slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string getTypeTag(const HDF5File& file, const Hdf5Path& path) { return file.getTag(path, kType); }

}  // namespace tavri::ms::storage::hdf5
