#pragma once

#include <string>

#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

class HDF5File;

/// "/SpectraGroups/InitialMeasurement/Normalizations", where every schema version keeps the
/// normalisations of the data set.
Hdf5Path getLegacyNormalizationsPath();

/// The text after the last "/"; the whole text when it holds none.
std::string getLastPathComponent(const std::string& text);

/// The "type" tag of the object; empty when it has none.
std::string getTypeTag(const HDF5File& file, const Hdf5Path& path);

}  // namespace tavri::ms::storage::hdf5
