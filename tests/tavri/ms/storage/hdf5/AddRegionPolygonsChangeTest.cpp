/*
 * Tests the schema step that gives regions stored polygon outlines computed from their spots. A
 * test writes a version 21 project, adjusts coordinates or rasters in the file where needed,
 * applies AddRegionPolygonsChange and compares the polygons read back with squares worked out by
 * hand. Coordinates pass from world to raster pixels and the pixel borders back to world, so an
 * expected border lies half a pixel from a pixel centre. HDF5File handles live in short scopes, so
 * that one is closed before the next user of the same path opens it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <utility>

#include "tavri/ms/storage/hdf5/AddRegionPolygonsChange.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using RegionPolygonsPoint = std::pair<double, double>;
using RegionPolygonsOutline = std::vector<std::vector<RegionPolygonsPoint>>;

// The outline as stored, each polygon's corners sorted (start and direction are the clipping
// library's), the polygons sorted too.
RegionPolygonsOutline regionPolygonsRead(HDF5File& file, const std::string& region) {
  std::vector<std::uint64_t> offsets;
  std::vector<double> points;
  file.readVector(Hdf5Path(region).append("PolygonOffsets"), offsets);
  file.readVector(Hdf5Path(region).append("PolygonPoints"), points);
  RegionPolygonsOutline outline;
  for (std::size_t polygon = 0; polygon < offsets.size(); ++polygon) {
    // Offsets count single numbers in the flat points array, not corners, and the last polygon
    // runs to the end of that array. With offsets 0 and 8 and 16 numbers, the polygons are 0..8
    // and 8..16, four corners each.
    const std::size_t end = polygon + 1 < offsets.size() ? offsets[polygon + 1] : points.size();
    std::vector<RegionPolygonsPoint> corners;
    for (std::size_t at = offsets[polygon]; at + 1 < end; at += 2) {
      corners.emplace_back(points[at], points[at + 1]);
    }
    std::sort(corners.begin(), corners.end());
    outline.push_back(corners);
  }
  std::sort(outline.begin(), outline.end());
  return outline;
}

class AddRegionPolygons : public testing::Test {
protected:
  // A raster of 4 x 4 spots at unit pixels; the test moves spots where it needs them.
  void write(const std::vector<std::uint64_t>& regionSpots) {
    // Tests may call this twice on one path and then rely on the second project replacing the
    // first, polygons included.
    test::LegacyProject(fileName_).version(21).spots(4, 4).region("/Regions", "R", "R", regionSpots).write();
  }
  // Call this after write() and before convertAndRead(). The matrix has one column per spot, x in
  // row 0 and y in row 1; it is read and written back whole, so the other spots keep their places.
  void place(std::uint64_t spot, double x, double y) {
    HDF5File file(fileName_, false);
    HDF5File::DoubleMatrix coordinates;
    file.readMatrix(Hdf5Path("/Registrations/0/Coordinates"), coordinates);
    coordinates(0, spot) = x;
    coordinates(1, spot) = y;
    file.writeMatrix(Hdf5Path("/Registrations/0/Coordinates"), coordinates, HDF5File::FloatStorage::Float);
  }
  RegionPolygonsOutline convertAndRead(const std::string& region = "/Regions/R") {
    HDF5File file(fileName_, false);
    EXPECT_TRUE(AddRegionPolygonsChange().apply(file).success);
    return regionPolygonsRead(file, region);
  }
  // Corners are listed by x, then y, which is the order std::pair sorts in. They match
  // regionPolygonsRead() only while width and height are positive.
  static std::vector<RegionPolygonsPoint> square(double left, double bottom, double width, double height) {
    return {{left, bottom}, {left, bottom + height}, {left + width, bottom}, {left + width, bottom + height}};
  }

  test::TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it.
  const std::string fileName_ = dir_.file("p.tvl");
};

TEST_F(AddRegionPolygons, OneSpotIsTheSquareAroundItsPixel) {
  write({5});
  // World (10.4, 20.6) on an identity raster is pixel (10, 21): borders half a pixel around it.
  place(5, 10.4, 20.6);
  EXPECT_THAT(convertAndRead(), testing::ElementsAre(square(9.5, 20.5, 1, 1)));
  int status = -1;
  // convertAndRead() has closed the file by now, so the external tool sees the finished data. One
  // square is four corners of two numbers, hence 8 points and the single offset 0.
  const std::string dump = test::commandOutput("h5dump -d /Regions/R/PolygonOffsets -d /Regions/R/PolygonPoints '" +
                                                   fileName_ + "'",
                                               status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(dump, testing::HasSubstr("DATASET \"/Regions/R/PolygonOffsets\" {\n   DATATYPE  H5T_STD_U64LE\n"
                                       "   DATASPACE  SIMPLE { ( 1 ) / ( 1 ) }\n   DATA {\n   (0): 0\n"));
  EXPECT_THAT(dump, testing::HasSubstr("DATATYPE  H5T_IEEE_F64LE\n   DATASPACE  SIMPLE { ( 8 ) / ( 8 ) }"));
}

TEST_F(AddRegionPolygons, NeighbouringPixelsMergeAndRingsKeepTheirHole) {
  // Spots 0 and 1 are pixels (0, 0) and (1, 0): one rectangle of four corners.
  write({0, 1});
  // The pixels cover -0.5..0.5 and 0.5..1.5 in x; the shared border at 0.5 disappears and the
  // width becomes 2.
  EXPECT_THAT(convertAndRead(), testing::ElementsAre(square(-0.5, -0.5, 2, 1)));
  // The ring of pixels around (1, 1) on the 4 x 4 raster (spot = row x 4 + column).
  write({0, 1, 2, 4, 6, 8, 9, 10});
  // A hole is stored as one more polygon with nothing to mark it. The outer square comes first
  // because its lowest corner sorts before that of the hole.
  EXPECT_THAT(convertAndRead(), testing::ElementsAre(square(-0.5, -0.5, 3, 3), square(0.5, 0.5, 1, 1)));
}

TEST_F(AddRegionPolygons, HalfPixelsRoundUp) {
  write({0});
  // Both values are exact as 32-bit floats, so storing them cannot push them off the half.
  // Rounding halves away from zero would turn -0.5 into pixel -1 and move the square down to -1.5.
  place(0, 0.5, -0.5);
  // 0.5 rounds to pixel 1, -0.5 to pixel 0.
  EXPECT_THAT(convertAndRead(), testing::ElementsAre(square(0.5, -0.5, 1, 1)));
}

TEST_F(AddRegionPolygons, SpotsOnTwoRastersAreUnitedInTheWorld) {
  write({0, 15});
  {
    HDF5File file(fileName_, false);
    // Raster 1 lies 100 to the right and has pixels of 2 x 2.
    HDF5File::DoubleMatrix pixelToWorld(4, 4, 0.0);
    pixelToWorld(0, 0) = 2;
    pixelToWorld(1, 1) = 2;
    pixelToWorld(2, 2) = 1;
    pixelToWorld(3, 3) = 1;
    // The last column holds the shift: pixel (2, 3) goes to x = 2 * 2 + 100 = 104 and y = 2 * 3 =
    // 6.
    pixelToWorld(0, 3) = 100;
    file.createGroup(Hdf5Path("/Registrations/0/Rasters/1"));
    file.writeMatrix(Hdf5Path("/Registrations/0/Rasters/1/PixelToWorld"), pixelToWorld);
    // One row with a column for each of the 16 spots. The zeros leave all but spot 15 on raster 0.
    HDF5File::IntMatrix rasters(1, 16, 0);
    rasters(0, 15) = 1;
    file.writeMatrix(Hdf5Path("/MeasurementRasterIndices"), rasters);
  }
  // Spot 15 at world (104, 6) is pixel (2, 3) of raster 1, whose borders lie at 103..105, 5..7.
  place(15, 104, 6);
  EXPECT_THAT(convertAndRead(), testing::ElementsAre(square(-0.5, -0.5, 1, 1), square(103, 5, 2, 2)));
}

TEST_F(AddRegionPolygons, ARegionWithoutSpotsStillLeadsToItsSubRegions) {
  test::LegacyProject(fileName_)
      .version(21)
      .region("/Regions", "Empty", "Empty", {})
      .region("/Regions/Empty", "Sub", "Sub", {0})
      .write();
  {
    HDF5File file(fileName_, false);
    // A mean spectrum below a region is no region, whatever it holds.
    test::addObject(file, "/Regions/Empty/Sub/ms", "MeanSpectrum");
    file.writeVector(Hdf5Path("/Regions/Empty/Sub/ms/SpotList"), std::vector<std::uint64_t>{0});
  }
  EXPECT_THAT(convertAndRead("/Regions/Empty/Sub"), testing::ElementsAre(square(-0.5, -0.5, 1, 1)));
  HDF5File file(fileName_, false);
  EXPECT_FALSE(file.hasElement(Hdf5Path("/Regions/Empty/PolygonOffsets")));
  EXPECT_FALSE(file.hasElement(Hdf5Path("/Regions/Empty/Sub/ms/PolygonOffsets")));
  // The root region of all six spots: one rectangle of 3 x 2 pixels.
  EXPECT_THAT(regionPolygonsRead(file, "/Regions"), testing::ElementsAre(square(-0.5, -0.5, 3, 2)));
}

TEST_F(AddRegionPolygons, BrokenRastersAndSpotsGiveClearErrors) {
  write({0});
  {
    HDF5File file(fileName_, false);
    // An all-zero matrix has no inverse, and the step needs the inverse to get from world to
    // pixels.
    file.writeMatrix(Hdf5Path("/Registrations/0/Rasters/0/PixelToWorld"), HDF5File::DoubleMatrix(4, 4, 0.0));
    EXPECT_THAT([&] { AddRegionPolygonsChange().apply(file); },
                testing::ThrowsMessage<TavriException>(testing::StrEq("Cannot calculate inverse matrix.")));
  }
  // A 4 x 4 raster has spots 0 to 15, so 16 is the first index out of range. Writing the project
  // anew also replaces the zero matrix, which would otherwise raise the earlier error.
  write({16});
  HDF5File file(fileName_, false);
  EXPECT_THAT([&] { AddRegionPolygonsChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "Region /Regions/R holds spot 16, which has no raster index or no coordinates in the project")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
