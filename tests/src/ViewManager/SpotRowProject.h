#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

/// Four spots in a row on one raster with cells of 50 × 50: spot k at world (spacing × k, 0),
/// its spectrum holding k + 1 at m/z 100.
inline std::shared_ptr<ms::IStorage> buildSpotRow(const std::string& fileName, double spacing) {
  std::vector<SpotPlace> places;
  for (std::uint64_t k = 0; k < 4; ++k) places.push_back({0, k, 0});
  ms::TransformMatrix raster;
  raster(0, 0) = spacing;
  raster(1, 1) = spacing;
  return buildProjectAt(fileName, {100}, {{1}, {2}, {3}, {4}}, places, {raster});
}

}  // namespace tavri::test
