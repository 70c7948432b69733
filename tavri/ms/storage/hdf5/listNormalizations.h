#pragma once

#include <string>
#include <vector>

namespace tavri::ms::storage::hdf5 {

class HDF5File;

/// One normalisation of the data set: its display name and the text of its path.
struct NormalizationEntry {
  std::string name;
  std::string path;
};

/// The members of "/SpectraGroups/InitialMeasurement/Normalizations" whose type is
/// "Normalization", in the file's order. Throws Hdf5Exception when the folder is missing.
std::vector<NormalizationEntry> listNormalizations(const HDF5File& file);

}  // namespace tavri::ms::storage::hdf5
