#pragma once

namespace tavri::graphics {

/// A point of the plane: data (m/z, intensity) or pixel coordinates.
struct Point {
  double x = 0;
  double y = 0;
};

}  // namespace tavri::graphics
