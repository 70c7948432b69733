#pragma once

#include <functional>
#include <limits>

#include "tavri/graphics/Point.h"

namespace tavri::graphics {

/// State of the nearest-point search over a resolution tree: the query in pixels, the mapping
/// of data points to pixels and the best point so far. Distances are Manhattan distances in
/// pixels; until a point is found every coordinate and the distance are the largest float.
struct NearestPointSearch {
  static constexpr double noDistance = std::numeric_limits<float>::max();

  Point query;
  std::function<Point(const Point&)> dataToPixel;
  double bestDistance = noDistance;
  Point bestPixel{noDistance, noDistance};
  Point bestData{noDistance, noDistance};
};

}  // namespace tavri::graphics
