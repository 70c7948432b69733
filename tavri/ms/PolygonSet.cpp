/*
 * Holds outlines in two forms, integer paths at 1000 times the coordinates and polygons of
 * doubles, and keeps them in step. Clipping, simplifying, orienting and transforming work on the
 * paths, after which updateDoublePolygons rebuilds the doubles from them. An added polygon keeps
 * its exact doubles until the next such rebuild. Code that changes paths_ must therefore end with
 * that call, or the bounding box, which reads the doubles, goes stale.
 */
#include "tavri/ms/PolygonSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {

namespace {

constexpr double kPolygonSetScale = 1000.0;

// Tests the truncated value, so a fraction beyond the last whole number still fits. NaN fails both
// comparisons and so does not fit.
bool polygonSetFitsPath(double scaled) {
  const double truncated = std::trunc(scaled);
  return truncated >= std::numeric_limits<std::int32_t>::min() && truncated <= std::numeric_limits<std::int32_t>::max();
}

ClipperLib::cInt polygonSetTruncate(double value) {
  const double truncated = std::trunc(value);
  // The range test has to come before the cast, because converting a double that does not fit the
  // integer type is undefined. The message divides by the scale to show the coordinate in the
  // caller's units.
  if (!polygonSetFitsPath(value)) {
    throw InvalidParameterException("Outline point " + std::to_string(value / kPolygonSetScale) +
                                    " lies beyond the coordinate range of outlines");
  }
  return static_cast<ClipperLib::cInt>(static_cast<std::int32_t>(truncated));
}

TransformMatrix polygonSetScaling(double factor) {
  TransformMatrix scaling;
  scaling(0, 0) = factor;
  scaling(1, 1) = factor;
  return scaling;
}

}  // namespace

// Lets a caller test a coordinate without an exception: 2147483 fits, while 2147484 becomes
// 2147484000, above the 32-bit maximum of 2147483647.
bool PolygonSet::isWithinCoordinateRange(double coordinate) {
  return polygonSetFitsPath(coordinate * kPolygonSetScale);
}

void PolygonSet::reserve(std::size_t count) {
  paths_.reserve(count);
  polygons_.reserve(count);
}

// Both lists grow by one, so equal indices mean the same outline. A coordinate of 1.2345 is stored
// as 1234 in the path and unchanged in the polygon; the next rebuild makes the latter 1.234.
void PolygonSet::addPolygon(const Polygon& polygon) {
  ClipperLib::Path path;
  path.reserve(polygon.size());
  // Conversion to an integer truncates toward zero, as the fixed-point form requires.
  for (const auto& point : polygon) {
    path.emplace_back(static_cast<ClipperLib::cInt>(point.x * kPolygonSetScale),
                      static_cast<ClipperLib::cInt>(point.y * kPolygonSetScale));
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
      polygon.push_back({static_cast<double>(point.X) / kPolygonSetScale, static_cast<double>(point.Y) / kPolygonSetScale});
    }
    polygons_.push_back(std::move(polygon));
  }
}

void PolygonSet::setPaths(ClipperLib::Paths paths) {
  paths_ = std::move(paths);
  updateDoublePolygons();
}

void PolygonSet::normalize() {
  // Simplifying resolves self-intersections and can change the number and order of paths, so
  // indices obtained earlier no longer hold. Cleaning then drops vertices that lie within 1.0 of
  // their neighbours or their line, which is 0.001 in outline coordinates.
  ClipperLib::SimplifyPolygons(paths_, ClipperLib::pftNonZero);
  ClipperLib::CleanPolygons(paths_, 1.0);
  updateDoublePolygons();
}

void PolygonSet::unite(const PolygonSet& other) {
  paths_ = clipPaths(paths_, other.paths_, ClipperLib::ctUnion);
  normalize();
}

void PolygonSet::intersect(const PolygonSet& other) {
  paths_ = clipPaths(paths_, other.paths_, ClipperLib::ctIntersection);
  normalize();
}

bool PolygonSet::containsPoint(const Point& point) const {
  const ClipperLib::IntPoint integer(static_cast<ClipperLib::cInt>(point.x * kPolygonSetScale),
                                     static_cast<ClipperLib::cInt>(point.y * kPolygonSetScale));
  std::size_t count = 0;
  for (const auto& path : paths_) {
    // PointInPolygon gives 0 outside, 1 inside and -1 on the edge, so edge points count as hits.
    // The odd count makes holes work: a point in an outer outline and in a hole within it is hit
    // twice and lies outside.
    if (ClipperLib::PointInPolygon(integer, path) != 0) ++count;
  }
  return count % 2 == 1;
}

bool PolygonSet::contains(double x, double y) const { return containsPoint({x, y}); }

void PolygonSet::setOrientation(std::size_t index, bool positive) {
  // at() throws std::out_of_range for a bad index before anything has changed.
  auto& path = paths_.at(index);
  if (ClipperLib::Orientation(path) != positive) ClipperLib::ReversePath(path);
  updateDoublePolygons();
}

bool PolygonSet::isOrientationPositive(std::size_t index) const { return ClipperLib::Orientation(paths_.at(index)); }

// The first point seeds all four limits, so the initial zeros never widen the box; a set without
// points gives all zeros. Points (2, 3) and (5, 7) give {2, 3, 3, 4}.
PolygonSet::BoundingBox PolygonSet::getBoundingBox() const {
  bool first = true;
  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  for (const auto& polygon : polygons_) {
    for (const auto& point : polygon) {
      if (first) {
        minX = maxX = point.x;
        minY = maxY = point.y;
        first = false;
        continue;
      }
      minX = std::min(minX, point.x);
      maxX = std::max(maxX, point.x);
      minY = std::min(minY, point.y);
      maxY = std::max(maxY, point.y);
    }
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// Works in place and returns this same set for chaining. The combined matrix scales a path point
// down by 1000, applies the transform and scales back up, so a shift by 5 becomes 5000 while
// rotation and scale factors stay the same.
PolygonSet& PolygonSet::transformed(const TransformMatrix& transform) {
  // The same transform acting on coordinates × 1000.
  const TransformMatrix integerTransform = multiplyTransforms(
      multiplyTransforms(polygonSetScaling(kPolygonSetScale), transform), polygonSetScaling(1.0 / kPolygonSetScale));
  transformPaths(paths_, integerTransform);
  updateDoublePolygons();
  return *this;
}

ClipperLib::Paths clipPaths(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType type) {
  ClipperLib::Clipper clipper;
  // The last argument marks the paths as closed outlines. The result goes to a separate list, so
  // the caller may assign it over either input.
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return result;
}

void transformPaths(ClipperLib::Paths& paths, const TransformMatrix& transform) {
  for (auto& path : paths) {
    // Must be read before the loop below overwrites the points in place.
    const bool orientation = ClipperLib::Orientation(path);
    for (auto& point : path) {
      const auto mapped = multiplyTransform(
          transform, math::homogeneousPoint(static_cast<double>(point.X), static_cast<double>(point.Y), 0.0));
      point.X = polygonSetTruncate(mapped(0));
      point.Y = polygonSetTruncate(mapped(1));
    }
    // A mirroring transform turns the path round: turn it back.
    if (ClipperLib::Orientation(path) != orientation) ClipperLib::ReversePath(path);
  }
}

}  // namespace tavri::ms
