/*
 * Filters the children of the legacy normalizations folder by their type tag and pairs the name
 * attribute of each match with its full path. A folder without matches gives an empty list.
 */
#include "tavri/ms/storage/hdf5/listNormalizations.h"

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

namespace tavri::ms::storage::hdf5 {

std::vector<NormalizationEntry> listNormalizations(const HDF5File& file) {
  const Hdf5Path folder = getLegacyNormalizationsPath();
  std::vector<NormalizationEntry> entries;
  for (const auto& child : file.getChildElements(folder)) {
    const Hdf5Path path = folder.append(child);
    if (getTypeTag(file, path) == kNormalization) entries.push_back({file.getTag(path, kName), path.toString()});
  }
  return entries;
}

}  // namespace tavri::ms::storage::hdf5
