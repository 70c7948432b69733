#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

// Projects and callbacks shared by the tool tests.
namespace tavri::ms::tools::test {

/// A project written by the project builder: rows of `width` spots 50 apart, spot k at world
/// (50 (k % width), 50 (k / width), 0) with the spot size (spotSize, spotSize); the raised
/// spots lie 10 higher in z.
struct GridProject {
  std::vector<double> axis;
  std::vector<std::vector<float>> spectra;
  std::uint64_t width = 1;
  std::uint64_t spotSize = 50;
  std::vector<std::uint64_t> raised;
  bool compressed = false;

  std::shared_ptr<IStorage> build(const std::string& fileName) const {
    {
      storage::hdf5::Hdf5StorageBuilder builder(fileName, axis, spectra.size(), "Spectra", compressed);
      TransformMatrix pitch;
      pitch(0, 0) = 50;
      pitch(1, 1) = 50;
      builder.addRaster(pitch, {spotSize, spotSize});
      for (std::uint64_t k = 0; k < spectra.size(); ++k) builder.addSpectrum(0, k % width, k / width, {}, spectra[k]);
      NoCallback callback;
      if (raised.empty()) return builder.build(callback);
      builder.build(callback);
    }
    // The builder places every spot at z 0: move the raised ones in the file itself.
    {
      storage::hdf5::HDF5File file(fileName, false);
      const auto coordinates = storage::hdf5::Hdf5Path().append("Registrations").append("0").append("Coordinates");
      storage::hdf5::HDF5File::DoubleMatrix matrix;
      file.readMatrix(coordinates, matrix);
      for (const std::uint64_t spot : raised) matrix(2, spot) = 10;
      file.remove(coordinates);
      file.writeMatrix(coordinates, matrix);
    }
    return storage::hdf5::HDF5Storage::create(std::make_shared<storage::hdf5::HDF5File>(fileName, false),
                                             storage::hdf5::Hdf5Path());
  }
};

/// Ten bins (m/z 100 .. 109) on a raster of width × height spots: the left half (x < width / 2)
/// has a peak of 100 at bin 2 (m/z 102), the right half at bin 6 (m/z 106), over a baseline of
/// 1 to 3 that changes from spot to spot.
inline GridProject twoHalvesProject(std::uint64_t width, std::uint64_t height) {
  GridProject project;
  for (int bin = 0; bin < 10; ++bin) project.axis.push_back(100 + bin);
  project.width = width;
  for (std::uint64_t k = 0; k < width * height; ++k) {
    std::vector<float> spectrum;
    for (std::uint64_t bin = 0; bin < 10; ++bin) spectrum.push_back(static_cast<float>(1 + (bin + k) % 3));
    spectrum[k % width < width / 2 ? 2 : 6] += 100;
    project.spectra.push_back(spectrum);
  }
  return project;
}

/// The spots of the left (x < width / 2) or the right half.
inline std::vector<std::uint64_t> halfSpots(std::uint64_t width, std::uint64_t height, bool left) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < width * height; ++k) {
    if ((k % width < width / 2) == left) spots.push_back(k);
  }
  return spots;
}

inline std::shared_ptr<Region> addTestRegion(IStorage& storage, const std::string& name,
                                             const std::vector<std::uint64_t>& spots) {
  return storage.addRegion(*storage.getRootRegion(), ObjectName(name), spots, PolygonSet());
}

}  // namespace tavri::ms::tools::test
