/*
 * Checks two ways from spots to geometry: tracing the outline polygons of a set of spots, and
 * mapping spots with their values onto a pixel image. Both work from the project's registration,
 * which the fixture sets up as a small regular raster so that expected coordinates can be worked
 * out by hand. Cells are enlarged slightly before they are united, so neighbours overlap and merge
 * into one path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotRasterMapper.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms {
namespace {

// A 5 × 5 raster of 50 × 50 spots: spot s at pixel (s % 5, s / 5), world (50 · column, 50 · row).
class RegionGeometry : public testing::Test {
protected:
  // Declared before project_, which needs its path, and therefore destroyed after it, so the
  // directory outlives the open project.
  test::TempDir dir_;
  test::OpenedProject project_ =
      test::openProject(test::TestProject(dir_.file("p.tvl")).spots(5, 5).spotWithoutRaster(24).write());
  std::shared_ptr<Registration> registration_ = project_.storage->getRegistration();
};

TEST_F(RegionGeometry, OutlinesOneSpotAsItsCellEnlargedByAThousandthPixel) {
  const auto outline = polygonsFromSpots(registration_, SpotList({0}));
  ASSERT_EQ(outline.size(), 1u);
  ASSERT_EQ(outline.getPolygon(0).size(), 4u);
  // Half a cell of 50 plus 0.001 pixel of 50: 25 + 0.05 on each side of the centre (0, 0).
  for (const auto& point : outline.getPolygon(0)) {
    // abs leaves open at which corner the path starts and which way it runs.
    EXPECT_NEAR(std::abs(point.x), 25.05, 0.001);
    EXPECT_NEAR(std::abs(point.y), 25.05, 0.001);
  }
  EXPECT_TRUE(outline.contains(0, 0));
  EXPECT_FALSE(outline.contains(26, 0));
}

TEST_F(RegionGeometry, OutlinesABlockAsOnePathAndAHoleWithTheOtherOrientation) {
  const SpotList block({0, 1, 2, 5, 6, 7, 10, 11, 12});
  const auto full = polygonsFromSpots(registration_, block);
  ASSERT_EQ(full.size(), 1u);
  const auto box = full.getBoundingBox();
  EXPECT_NEAR(box.x, -25.05, 0.001);
  // Three cells and the margin at both ends: 3 · 50 + 2 · 0.05 = 150.1.
  EXPECT_NEAR(box.width, 150.1, 0.002);
  EXPECT_TRUE(full.contains(50, 50));

  const auto ring = polygonsFromSpots(registration_, block.without(SpotList({6})));
  ASSERT_EQ(ring.size(), 2u);
  // A hole is a path of its own, told from the outer one by its opposite orientation.
  EXPECT_NE(ring.isOrientationPositive(0), ring.isOrientationPositive(1));
  EXPECT_FALSE(ring.contains(50, 50)) << "the centre spot is a hole";
  EXPECT_TRUE(ring.contains(0, 0));
  EXPECT_TRUE(polygonsFromSpots(registration_, SpotList()).empty());
}

TEST_F(RegionGeometry, LeavesOutSpotsInNoRaster) {
  EXPECT_TRUE(polygonsFromSpots(registration_, SpotList({24})).empty());
  EXPECT_EQ(polygonsFromSpots(registration_, SpotList({0, 24})).size(), 1u);
}

TEST_F(RegionGeometry, UnitesTheOutlinesOfRegions) {
  auto& storage = *project_.storage;
  const auto root = storage.getRootRegion();
  // The short form makes the outline from the spots.
  const auto left = storage.addRegion(*root, ObjectName("left"), {0});
  const auto right = storage.addRegion(*root, ObjectName("right"), {1});
  EXPECT_EQ(left->getPolygons().getPaths(), polygonsFromSpots(registration_, SpotList({0})).getPaths());
  // The null entry is skipped. In x the two cells reach from -25.05 to 25.05 and from 24.95 to
  // 75.05, so they overlap by 0.1.
  const auto united = unitePolygonsOfRegions({left, nullptr, right});
  EXPECT_EQ(united.size(), 1u) << "neighbouring cells overlap and merge";
  EXPECT_TRUE(unitePolygonsOfRegions({}).empty());
}

TEST_F(RegionGeometry, MapsSpotsToPixelsRelativeToTheSmallestOnes) {
  SpotRasterMapper mapper(registration_);
  // Pixels (1, 1), (2, 1) and (2, 2); (1, 2) stays empty.
  EXPECT_EQ(mapper.addSpot(6, 1.5), 0u);
  EXPECT_EQ(mapper.addSpot(7, 2.5), 1u);
  EXPECT_EQ(mapper.addSpot(12, 3.5), 2u);
  // The first spot also got 0, so the unchanged size below is what shows that nothing was added.
  EXPECT_EQ(mapper.addSpot(24, 9.0), 0u) << "no raster: ignored";
  EXPECT_EQ(mapper.size(), 3u);
  EXPECT_EQ(mapper.getX0(), 1u);
  EXPECT_EQ(mapper.getY0(), 1u);
  // The columns used are 1 and 2, so the width is 2 - 1 + 1 = 2; the rows give the same height.
  EXPECT_EQ(mapper.getWidth(), 2u);
  EXPECT_EQ(mapper.getHeight(), 2u);
  EXPECT_EQ(mapper.getRaster(), 0);
  EXPECT_EQ(mapper.getSpotSize()[0], 50.0);

  const auto image = mapper.toImage();
  ASSERT_EQ(image.size1(), 2u);
  ASSERT_EQ(image.size2(), 2u);
  EXPECT_EQ(image(0, 0), 1.5);
  // The row index comes first: spot 7 at pixel (2, 1) goes to row 1 - 1 = 0 and column 2 - 1 = 1.
  EXPECT_EQ(image(0, 1), 2.5);
  EXPECT_EQ(image(1, 1), 3.5);
  EXPECT_TRUE(std::isnan(image(1, 0)));
}

TEST(RegionGeometryRaster, RefusesSpotsAtNegativePixelPositions) {
  test::TempDir dir;
  // The pixel grid starts two cells to the right of spot 0.
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(5, 1).pixelGridOffsetBy(100, 0).write());
  SpotRasterMapper mapper(project.storage->getRegistration());
  // Spot 2 lies at x = 100, where the grid begins, so it is pixel 0. Spot 0 lies 100 / 50 = 2
  // pixels to the left of that.
  EXPECT_EQ(mapper.addSpot(2, 1.0), 0u);
  EXPECT_THAT([&] { mapper.addSpot(0, 1.0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Spot 0 lies at the negative pixel position (-2, 0) of measurement raster 0")));
  // The refused spot is not counted and the one added before it stays.
  EXPECT_EQ(mapper.size(), 1u);
}

}  // namespace
}  // namespace tavri::ms
