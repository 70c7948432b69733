#pragma once

#include <clipper.hpp>  // for the integer paths

#include <cstddef>
#include <vector>

namespace tavri::ms {

/// A region outline: closed polygons in world coordinates, kept as doubles for drawing and
/// storage and as integer paths (coordinates × 1000, truncated toward zero) for exact clipping.
class PolygonSet {
public:
  struct Point {
    double x;
    double y;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  };
  using Polygon = std::vector<Point>;

  PolygonSet() = default;

  void reserve(std::size_t count);
  /// Appends the polygon as given and its integer path; an empty polygon is kept too.
  void addPolygon(const Polygon& polygon);
  /// Rebuilds the polygons from the integer paths (each coordinate / 1000).
  void updateDoublePolygons();

  std::size_t size() const { return polygons_.size(); }
  bool empty() const { return polygons_.empty(); }
  const Polygon& getPolygon(std::size_t index) const { return polygons_.at(index); }
  const std::vector<Polygon>& getPolygons() const { return polygons_; }
  const ClipperLib::Paths& getPaths() const { return paths_; }

private:
  ClipperLib::Paths paths_;
  std::vector<Polygon> polygons_;
};

}  // namespace tavri::ms
