#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace tavri::test {

/// A project for the export: spectrum k at pixel (k mod width, k div width) of one raster
/// whose pixel-to-world transform is given, with global attributes set afterwards.
struct ExportProject {
  std::vector<double> massAxis;
  std::vector<std::vector<float>> spectra;
  std::uint64_t width = 50;
  ms::TransformMatrix pixelToWorld;
  std::map<std::string, std::string> attributes;
  bool compressed = false;

  std::shared_ptr<ms::IStorage> build(const std::string& fileName) const {
    ms::storage::hdf5::Hdf5StorageBuilder builder(fileName, massAxis, spectra.size(), "Spectra", compressed);
    builder.addRaster(pixelToWorld, {20, 30});
    for (std::uint64_t k = 0; k < spectra.size(); ++k) {
      builder.addSpectrum(0, k % width, k / width, {}, spectra[k]);
    }
    NoCallback callback;
    const auto storage = builder.build(callback);
    if (!attributes.empty()) {
      ms::MetaInformation global = storage->getGlobalMetaInformation();
      for (const auto& [key, value] : attributes) {
        global.setValue(key, value);
      }
      storage->setGlobalMetaInformation(global);
    }
    return storage;
  }
};

/// Pixel (x, y) lands at world (20 x + 12.5, 20 y - 4): 20 µm pixels, shifted.
inline ms::TransformMatrix exportPixelToWorld() {
  ms::TransformMatrix matrix;
  matrix(0, 0) = 20;
  matrix(1, 1) = 20;
  matrix(0, 3) = 12.5;
  matrix(1, 3) = -4;
  return matrix;
}

}  // namespace tavri::test
