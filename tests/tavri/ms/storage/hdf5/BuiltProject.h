#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace tavri::test {

/// A project written by the project builder, uncompressed: one raster of 50 × 50 spots,
/// spectrum k at pixel (k, 0), the spectra on the mass axis as given.
inline std::shared_ptr<ms::IStorage> buildProject(const std::string& fileName, const std::vector<double>& massAxis,
                                                  const std::vector<std::vector<float>>& spectra) {
  ms::storage::hdf5::Hdf5StorageBuilder builder(fileName, massAxis, spectra.size(), "Spectra", false);
  builder.addRaster(ms::TransformMatrix(), {50, 50});
  for (std::uint64_t k = 0; k < spectra.size(); ++k) {
    builder.addSpectrum(0, k, 0, {}, spectra[k]);
  }
  NoCallback callback;
  return builder.build(callback);
}

}  // namespace tavri::test
