#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "tavri/ms/PolygonSet.h"

namespace tavri::ms::importer::dornet::test {

using Outline = std::vector<PolygonSet::Point>;

/// The points of the first polygon, sorted by x, then y: outlines compare whatever their start.
inline Outline sortedOutline(const PolygonSet& polygons) {
  auto points = polygons.getPolygon(0);
  std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  return points;
}

/// World outlines pass a least-squares transform and the fixed-point paths (truncated to 1 / 1000).
inline bool outlinesNear(const Outline& a, const Outline& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i].x - b[i].x) > 0.002 || std::fabs(a[i].y - b[i].y) > 0.002) return false;
  }
  return true;
}

}  // namespace tavri::ms::importer::dornet::test

namespace tavri::ms {
inline void PrintTo(const PolygonSet::Point& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
}  // namespace tavri::ms
