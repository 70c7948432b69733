#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/SpotId.h"

namespace tavri::ms::importer {

/// One spectrum as a source reads it, at grid position (x, y) of one of its rasters.
/// A spectrum without intensities counts as empty. The numbers of a default spectrum mean nothing.
struct ImportedSpectrum {
  ImportedSpectrum() = default;
  ImportedSpectrum(std::vector<double> mzValues, std::vector<float> intensities, std::string spotName,
                   RasterId rasterId, std::uint64_t y, std::uint64_t x);

  std::vector<double> mzValues;
  std::vector<float> intensities;
  std::string spotName;
  RasterId rasterId = 0;
  std::uint64_t y = 0;
  std::uint64_t x = 0;
};

}  // namespace tavri::ms::importer
