/*
 * Compares and merges region outlines by integer clipping, and derives outlines from spots. For
 * spots, pixels are grouped by raster, drawn as squares, united, mapped to world coordinates and
 * united again across rasters. The integer paths carry 1000 units per pixel before the mapping and
 * 1000 per world unit after it. A finished outline can then be nested into a tree for point
 * queries.
 */
#include "tavri/ms/RegionGeometry.h"

#include <cstdint>
#include <map>

#include "tavri/Assert.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotRasterMapper.h"

namespace tavri::ms {

namespace {

TransformMatrix regionGeometryScaling(double factor) {
  TransformMatrix scaling;
  scaling(0, 0) = factor;
  scaling(1, 1) = factor;
  return scaling;
}

TransformMatrix regionGeometryTranslation(double x, double y) {
  TransformMatrix translation;
  // The shift sits in the last column, so in a product of transforms the right-hand factor acts
  // first.
  translation(0, 3) = x;
  translation(1, 3) = y;
  return translation;
}

}  // namespace

bool polygonSetsIntersect(const PolygonSet& a, const PolygonSet& b) {
  return !clipPaths(a.getPaths(), b.getPaths(), ClipperLib::ctIntersection).empty();
}

bool isPolygonSetInside(const PolygonSet& outer, const PolygonSet& inner) {
  // An empty inner outline leaves nothing over and so counts as inside.
  return clipPaths(inner.getPaths(), outer.getPaths(), ClipperLib::ctDifference).empty();
}

ClipperLib::Paths uniteAll(const ClipperLib::Paths& paths) {
  // The empty clip makes this a union of the subject with itself, which merges its overlapping
  // paths.
  ClipperLib::Paths united = clipPaths(paths, ClipperLib::Paths(), ClipperLib::ctUnion);
  ClipperLib::CleanPolygons(united, 1.0);
  return united;
}

PolygonSet unitePolygonsOfRegions(const std::vector<std::shared_ptr<AbstractRegion>>& regions) {
  ClipperLib::Paths united;
  for (const auto& region : regions) {
    if (region) united = clipPaths(united, region->getPolygons().getPaths(), ClipperLib::ctUnion);
  }
  PolygonSet result;
  result.setPaths(std::move(united));
  result.normalize();
  return result;
}

PolygonSet polygonsFromSpots(const std::shared_ptr<Registration>& registration, const SpotList& spots) {
  PolygonSet result;
  // Comes before the assertion, so an empty list needs no registration.
  if (spots.empty()) return result;
  TAVRI_ASSERT_NOT_NULL(registration);
  // Each raster has its own transform, so pixels of different rasters must not share a grid.
  std::map<std::int32_t, SpotRasterMapper> groups;
  for (const auto spot : spots) {
    const std::int32_t raster = registration->getMeasurementRasterIndex(spot);
    // A spot in no raster has no pixel, and the project holds no transform for raster -1.
    if (raster == -1) continue;
    groups.try_emplace(raster, registration).first->second.addSpot(spot, 0.0);
  }
  // Pixel centres lie on integer pixel coordinates; a cell reaches half a pixel to each side.
  const TransformMatrix toPixels = multiplyTransforms(regionGeometryTranslation(-0.5, -0.5), regionGeometryScaling(0.001));
  ClipperLib::Paths collected;
  for (const auto& group : groups) {
    // Read from the right: path units to pixels, pixels to world, world to path units again.
    const TransformMatrix toWorld = multiplyTransforms(
        multiplyTransforms(regionGeometryScaling(1000.0), registration->getPixelToWorld(group.first)), toPixels);
    ClipperLib::Paths squares;
    squares.reserve(group.second.size());
    for (const auto& entry : group.second) {
      const auto x = static_cast<ClipperLib::cInt>(entry.x) * 1000;
      const auto y = static_cast<ClipperLib::cInt>(entry.y) * 1000;
      // Pixel 3 spans 2999 to 4001 and pixel 4 spans 3999 to 5001. The overlap of two units makes
      // them merge instead of only sharing an edge.
      squares.push_back({{x - 1, y - 1}, {x + 1001, y - 1}, {x + 1001, y + 1001}, {x - 1, y + 1001}});
    }
    // Uniting before the transform lets the squares merge while their edges are still whole,
    // axis-parallel numbers; the mapping truncates each point.
    ClipperLib::Paths united = uniteAll(squares);
    ClipperLib::CleanPolygons(united, 1.0);
    transformPaths(united, toWorld);
    collected.insert(collected.end(), united.begin(), united.end());
  }
  // Outlines of different rasters can overlap only now that they share world coordinates.
  result.setPaths(uniteAll(collected));
  result.normalize();
  return result;
}

PolygonTree buildPolygonTree(const PolygonSet& polygons, Callback& callback) {
  callback.status(0, 0, "Building polygon tree");
  PolygonTree root;
  const auto& paths = polygons.getPaths();
  for (std::size_t index = 0; index < paths.size(); ++index) {
    root.insert(paths[index], PolygonTreeNode::boundingBoxOf(paths[index]));
    // Four paths report 0, 25, 50 and 75; the end is signalled by finished. With no paths the loop
    // is skipped, so the divisor is never 0.
    callback.progress(static_cast<double>(index * 100) / static_cast<double>(paths.size()));
    // The partly built tree is dropped, and finished is not called.
    if (callback.isCancelled()) return PolygonTree();
  }
  callback.finished();
  return root;
}

}  // namespace tavri::ms
