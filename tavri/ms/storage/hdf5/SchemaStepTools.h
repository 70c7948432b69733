#pragma once

#include <cstdint>
#include <optional>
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

/// The spots the root's "nSpots" tag counts, when the project records them as a plain number.
std::optional<std::uint64_t> getLegacySpotCount(const HDF5File& file);

/// Throws Hdf5Exception "Region <path> holds spot <s>, beyond the project's <n> spots" for the
/// first region below "Regions" whose spot list names a spot the project does not have.
void checkLegacyRegionSpots(const HDF5File& file);

}  // namespace tavri::ms::storage::hdf5
