#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchIntervals.h"
#include "bench/storage/ProjectBuildSpectra.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace tavri::bench {

/// Builds a project of ProjectBuildSpectra's spectra over benchMassAxis, `width` spots to a row
/// of a raster with a pitch and a spot size of 50, as an import would; answers the storage.
inline std::shared_ptr<ms::IStorage> buildBenchRasterProject(const std::string& file, std::uint64_t spectraCount,
                                                             std::uint64_t bins, bool compressed,
                                                             std::uint64_t width = 1000) {
  std::vector<double> axis(bins);
  for (std::uint64_t b = 0; b < bins; ++b) axis[b] = benchMassAxis(b);
  const ProjectBuildSpectra spectra(bins);
  std::vector<float> spectrum(bins);
  ms::storage::hdf5::Hdf5StorageBuilder builder(file, axis, spectraCount, "Spectra", compressed);
  ms::TransformMatrix pitch;
  pitch(0, 0) = 50;
  pitch(1, 1) = 50;
  builder.addRaster(pitch, {50, 50});
  for (std::uint64_t k = 0; k < spectraCount; ++k) {
    spectra.fill(k, spectrum);
    builder.addSpectrum(0, k % width, k / width, {}, spectrum);
  }
  NoCallback callback;
  return builder.build(callback);
}

}  // namespace tavri::bench
