/*
 * Computes the outlines of a project's regions from their spot lists and stores them beside those
 * lists. apply reads the spot coordinates once and starts at the top regions group;
 * addRegionPolygons handles one group and then recurses into its child regions. Spots become unit
 * squares on their raster's pixel grid, are gathered per raster, moved back to world coordinates
 * and united. Inconsistent input ends in an Hdf5Exception.
 */
#include "tavri/ms/storage/hdf5/AddRegionPolygonsChange.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

namespace tavri::ms::storage::hdf5 {

namespace {

// Room for the squares of one raster, as the outlines of typical regions need.
constexpr std::size_t kRegionPolygonsReserve = 1000;

// Squares stay in pixel coordinates until all spots are collected. Their corners are whole numbers
// there, so neighbouring squares share exactly equal corners, which world coordinates could blur
// by rounding.
struct RegionPolygonsRaster {
  TransformMatrix worldToPixel;
  PolygonSet squares;
};

TransformMatrix regionPolygonsPixelToWorld(const HDF5File& file, std::int32_t raster) {
  const Hdf5Path path = Hdf5Path()
                            .append(kRegistrations)
                            .append("0")
                            .append(kRasters)
                            .append(std::to_string(raster))
                            .append(kPixelToWorld);
  HDF5File::DoubleMatrix stored;
  file.readMatrix(path, stored);
  // The size comes from the file, so it is checked before the matrix is used as a transform.
  if (stored.size1() != 4 || stored.size2() != 4) {
    throw Hdf5Exception(path.toString() + " holds a " + std::to_string(stored.size1()) + " x " +
                        std::to_string(stored.size2()) + " matrix, not a 4 x 4 transform");
  }
  return TransformMatrix(stored);
}

}  // namespace

ChangeResult AddRegionPolygonsChange::apply(HDF5File& file) {
  HDF5File::DoubleMatrix coordinates;
  file.readMatrix(Hdf5Path().append(kRegistrations).append("0").append(kCoordinates), coordinates);
  addRegionPolygons(file, Hdf5Path().append(kRegions), coordinates);
  return {};
}

void addRegionPolygons(HDF5File& file, const Hdf5Path& region, const HDF5File::DoubleMatrix& coordinates) {
  std::vector<std::uint64_t> spots;
  file.readVector(region.append(kSpotList), spots);
  HDF5File::IntMatrix rasterIndices;
  file.readMatrix(Hdf5Path().append(kMeasurementRasterIndices), rasterIndices);
  // The matrix serves as a flat list: a spot's number is its position in storage order, whatever
  // the numbers of rows and columns.
  const std::uint64_t indexCount = rasterIndices.size1() * rasterIndices.size2();
  // Without a known count the comparison with it below is skipped; the limits from the raster
  // indices and the coordinates still apply.
  const auto spotCount = getLegacySpotCount(file);

  if (!spots.empty() && indexCount > 0) {
    std::map<std::int32_t, RegionPolygonsRaster> rasters;
    for (const std::uint64_t spot : spots) {
      // Coordinates hold one column per spot, with x in row 0 and y in row 1. The limits are
      // tested before the element reads below, which do not report a bad index themselves.
      if (spot >= indexCount || coordinates.size1() < 2 || spot >= coordinates.size2()) {
        throw Hdf5Exception("Region " + region.toString() + " holds spot " + std::to_string(spot) +
                            ", which has no raster index or no coordinates in the project");
      }
      // Coordinates may reach further than the spectra do.
      if (spotCount && spot >= *spotCount) {
        throw Hdf5Exception("Region " + region.toString() + " holds spot " + std::to_string(spot) +
                            ", beyond the project's " + std::to_string(*spotCount) + " spots");
      }
      const std::int32_t raster = rasterIndices.data()[spot];
      auto found = rasters.find(raster);
      if (found == rasters.end()) {
        // The transform is read and inverted only at the first spot of each raster in this region;
        // later spots reuse the entry.
        found = rasters.emplace(raster, RegionPolygonsRaster{invertTransform(regionPolygonsPixelToWorld(file, raster)),
                                                             PolygonSet()})
                    .first;
        found->second.squares.reserve(kRegionPolygonsReserve);
      }
      const auto pixel = multiplyTransform(found->second.worldToPixel,
                                           math::homogeneousPoint(coordinates(0, spot), coordinates(1, spot), 0.0));
      // This rounds to the nearest pixel, with halves going up on both sides of zero: 2.5 gives 3
      // and -2.5 gives -2, where std::round would give -3. A spot at (3.2, 6.9) lands on pixel (3,
      // 7), and its square runs from (3, 7) to (4, 8).
      const double x = std::floor(pixel(0) + 0.5);
      const double y = std::floor(pixel(1) + 0.5);
      found->second.squares.addPolygon({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
    }

    // Square corners lie on whole pixel numbers: half a pixel back puts them on the borders
    // around the spot's pixel centre.
    TransformMatrix toBorders;
    // The square of pixel 3 spans 3 to 4 and becomes 2.5 to 3.5. The shift is in pixel units, so
    // it is combined with the way back to world coordinates and not added afterwards.
    toBorders(0, 3) = -0.5;
    toBorders(1, 3) = -0.5;
    PolygonSet outline;
    for (auto& [raster, entry] : rasters) {
      const TransformMatrix toWorld = multiplyTransforms(invertTransform(entry.worldToPixel), toBorders);
      outline.unite(entry.squares.transformed(toWorld));
    }
    outline.normalize();

    std::vector<std::uint64_t> offsets;
    std::vector<double> points;
    for (const auto& polygon : outline.getPolygons()) {
      // Offsets count stored numbers, not points: after a first polygon of 4 points the second
      // starts at 8. The last polygon ends where the points end.
      offsets.push_back(points.size());
      for (const auto& point : polygon) {
        points.push_back(point.x);
        points.push_back(point.y);
      }
    }
    // A region whose outline is empty gets neither of the two vectors.
    if (!points.empty()) {
      file.writeVector(region.append(kPolygonOffsets), offsets);
      file.writeVector(region.append(kPolygonPoints), points);
    }
  }

  // This runs even for a group without spots, since its child regions may have some. Child groups
  // with another type tag are not entered.
  for (const auto& child : file.getChildGroups(region)) {
    const Hdf5Path sub = region.append(child);
    if (getTypeTag(file, sub) == kRegion) addRegionPolygons(file, sub, coordinates);
  }
}

}  // namespace tavri::ms::storage::hdf5
