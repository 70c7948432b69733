#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {
class SpotRasterMapper;
}

/// Where the spots of one measurement raster lie: the box their pixels cover, the raster's
/// pixel-to-world transform, and for every pixel the voxel it fills in an image of the box
/// with a border of two pixels and the entry of the caller's spot list it shows. Depends only
/// on the spot list and the registration, so it is cached.
struct SpotRasterLayout {
  SpotRasterLayout() = default;
  /// The mapper's box and transform; voxelSpots is left to the caller.
  explicit SpotRasterLayout(const tavri::ms::SpotRasterMapper& mapper);

  /// Columns and rows of the bordered image.
  std::uint64_t imageWidth() const { return width + 4; }
  std::uint64_t imageHeight() const { return height + 4; }

  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t xOrigin = 0;
  std::uint64_t yOrigin = 0;
  tavri::ms::TransformMatrix pixelToWorld;
  /// (voxel index, index into the spot list) in the order the pixels were added: where two
  /// spots share a pixel, the later one is written last. Worked out once per layout, so that
  /// an image only copies values.
  std::vector<std::pair<std::size_t, std::size_t>> voxelSpots;
  /// The voxel spots as runs in the same order, each of consecutive voxels showing consecutive
  /// entries: an image of a raster its spots fill row by row copies a row of values at once.
  struct SpotRun {
    std::size_t voxel = 0;
    std::size_t spot = 0;
    std::size_t length = 0;
  };
  std::vector<SpotRun> spotRuns;
  /// [first, end) runs of the voxels no spot fills, the border and the holes, in ascending
  /// order: an image writes its fill value there and nowhere else.
  std::vector<std::pair<std::size_t, std::size_t>> fillRuns;
};
