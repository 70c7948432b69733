#pragma once

#include <boost/container/flat_map.hpp>  // for pixelSpots
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {
class SpotRasterMapper;
}

/// Where the spots of one measurement raster lie: the box their pixels cover, the raster's
/// pixel-to-world transform, every spot's pixel and which entry of the caller's spot list it
/// came from. Depends only on the spot list and the registration, so it is cached.
struct SpotRasterLayout {
  SpotRasterLayout() = default;
  /// The mapper's box, transform and pixels; pixelSpots is left to the caller.
  explicit SpotRasterLayout(const tavri::ms::SpotRasterMapper& mapper);

  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t xOrigin = 0;
  std::uint64_t yOrigin = 0;
  tavri::ms::TransformMatrix pixelToWorld;
  /// (x, y) of every spot in the order the spots were added.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pixels;
  /// Index into pixels → index into the spot list. Flat: the keys arrive in order, and the
  /// cache copies the map on every read and holds one per raster of every spot list drawn.
  boost::container::flat_map<std::size_t, std::size_t> pixelSpots;
};
