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

/// Where the project builder puts one spectrum: its raster and pixel.
struct SpotPlace {
  std::uint64_t raster;
  std::uint64_t x;
  std::uint64_t y;
};

/// A project written by the project builder, uncompressed: spectrum k at places[k], raster r
/// with the pixel-to-world transform rasters[r] and spots of 50 × 50.
inline std::shared_ptr<ms::IStorage> buildProjectAt(const std::string& fileName, const std::vector<double>& massAxis,
                                                    const std::vector<std::vector<float>>& spectra,
                                                    const std::vector<SpotPlace>& places,
                                                    const std::vector<ms::TransformMatrix>& rasters) {
  ms::storage::hdf5::Hdf5StorageBuilder builder(fileName, massAxis, spectra.size(), "Spectra", false);
  for (const auto& pixelToWorld : rasters) builder.addRaster(pixelToWorld, {50, 50});
  for (std::uint64_t k = 0; k < spectra.size(); ++k) {
    builder.addSpectrum(places.at(k).raster, places.at(k).x, places.at(k).y, {}, spectra[k]);
  }
  NoCallback callback;
  return builder.build(callback);
}

/// As buildProjectAt with one raster of identity transform and spectrum k at pixel (k, 0).
inline std::shared_ptr<ms::IStorage> buildProject(const std::string& fileName, const std::vector<double>& massAxis,
                                                  const std::vector<std::vector<float>>& spectra) {
  std::vector<SpotPlace> places;
  for (std::uint64_t k = 0; k < spectra.size(); ++k) places.push_back({0, k, 0});
  return buildProjectAt(fileName, massAxis, spectra, places, {ms::TransformMatrix()});
}

/// A raster of columns x rows spots `spacing` µm apart on one m/z bin at 100: spectrum k, at
/// pixel (k % columns, k / columns), holds the intensity k + 1.
inline std::shared_ptr<ms::IStorage> buildRasterProject(const std::string& fileName, std::uint64_t columns,
                                                        std::uint64_t rows, double spacing) {
  std::vector<SpotPlace> places;
  std::vector<std::vector<float>> spectra;
  for (std::uint64_t k = 0; k < columns * rows; ++k) {
    places.push_back({0, k % columns, k / columns});
    spectra.push_back({static_cast<float>(k + 1)});
  }
  ms::TransformMatrix raster;
  raster(0, 0) = spacing;
  raster(1, 1) = spacing;
  return buildProjectAt(fileName, {100}, spectra, places, {raster});
}

}  // namespace tavri::test
