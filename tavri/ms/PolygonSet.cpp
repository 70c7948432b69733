#include "tavri/ms/PolygonSet.h"

namespace tavri::ms {

void PolygonSet::reserve(std::size_t count) {
  paths_.reserve(count);
  polygons_.reserve(count);
}

void PolygonSet::addPolygon(const Polygon& polygon) {
  ClipperLib::Path path;
  path.reserve(polygon.size());
  // Conversion to an integer truncates toward zero, as the fixed-point form requires.
  for (const auto& point : polygon) {
    path.emplace_back(static_cast<ClipperLib::cInt>(point.x * 1000.0), static_cast<ClipperLib::cInt>(point.y * 1000.0));
  }
  paths_.push_back(std::move(path));
  polygons_.push_back(polygon);
}

void PolygonSet::updateDoublePolygons() {
  polygons_.clear();
  polygons_.reserve(paths_.size());
  for (const auto& path : paths_) {
    Polygon polygon;
    polygon.reserve(path.size());
    for (const auto& point : path) {
      polygon.push_back({static_cast<double>(point.X) / 1000.0, static_cast<double>(point.Y) / 1000.0});
    }
    polygons_.push_back(std::move(polygon));
  }
}

}  // namespace tavri::ms
