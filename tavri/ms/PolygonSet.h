#pragma once

#include <clipper.hpp>  // for the integer paths

#include <cstddef>
#include <vector>

namespace tavri::ms {

class TransformMatrix;

/// A region outline: closed polygons in world coordinates, kept as doubles for drawing and
/// storage and as integer paths (coordinates × 1000, truncated toward zero) for exact clipping.
/// Every operation except addPolygon leaves the polygons equal to the paths divided by 1000.
/// Boolean operations use the non-zero fill rule for subject and clip.
class PolygonSet {
public:
  struct Point {
    double x;
    double y;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  };
  using Polygon = std::vector<Point>;
  struct BoundingBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
  };

  PolygonSet() = default;

  /// True for a world coordinate an outline can hold: its integer path keeps it × 1000 in 32 bits.
  static bool isWithinCoordinateRange(double coordinate);

  void reserve(std::size_t count);
  /// Appends the polygon as given and its integer path; an empty polygon is kept too.
  void addPolygon(const Polygon& polygon);
  /// Rebuilds the polygons from the integer paths (each coordinate / 1000).
  void updateDoublePolygons();
  /// Takes over integer paths as they are and rebuilds the polygons from them.
  void setPaths(ClipperLib::Paths paths);
  /// Merges overlapping paths, drops self-intersections and points closer than one unit.
  void normalize();

  /// This set becomes the union with the other, normalised.
  void unite(const PolygonSet& other);
  /// This set becomes the intersection with the other, normalised.
  void intersect(const PolygonSet& other);

  /// Inside or on the border of an odd number of paths, so a hole excludes its area.
  bool containsPoint(const Point& point) const;
  bool contains(double x, double y) const;

  /// Reverses the path when its orientation differs from the one asked for.
  void setOrientation(std::size_t index, bool positive);
  /// True when the path's signed area is 0 or more.
  bool isOrientationPositive(std::size_t index) const;

  /// Smallest coordinates and extent over all points; all zero for an empty set.
  BoundingBox getBoundingBox() const;

  /// Transforms the set in place by a transform of world coordinates; every path keeps its
  /// orientation, also under a mirroring transform. A transformed coordinate beyond the
  /// fixed-point range (±2,147,483.647) is refused with InvalidParameterException.
  PolygonSet& transformed(const TransformMatrix& transform);

  std::size_t size() const { return polygons_.size(); }
  bool empty() const { return polygons_.empty(); }
  const Polygon& getPolygon(std::size_t index) const { return polygons_.at(index); }
  const std::vector<Polygon>& getPolygons() const { return polygons_; }
  const ClipperLib::Paths& getPaths() const { return paths_; }

private:
  ClipperLib::Paths paths_;
  std::vector<Polygon> polygons_;
};

/// The clipping of closed integer paths with the non-zero fill rule for subject and clip.
ClipperLib::Paths clipPaths(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType type);

/// Maps every point of the integer paths by a transform of integer coordinates: each result
/// truncated toward zero into the signed 32-bit range (beyond it InvalidParameterException);
/// a path whose orientation flipped is reversed.
void transformPaths(ClipperLib::Paths& paths, const TransformMatrix& transform);

}  // namespace tavri::ms
