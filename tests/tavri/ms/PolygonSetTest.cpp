/*
 * Exercises outlines held in two forms, polygons of doubles and integer paths scaled by 1000,
 * through union, intersection, reorientation, normalizing and transforming. The tests build small
 * squares with the helpers, where reversing the order of points turns an outline into a hole.
 * Results are read back mostly through sizes, bounding boxes and point queries, which do not
 * depend on where a clipped path happens to start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "tavri/ms/TransformMatrix.h"

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/RegionGeometry.h"

namespace tavri::ms {
namespace {

// An axis-parallel square, counter-clockwise (positive area in Clipper's sense).
PolygonSet::Polygon polygonSetSquare(double x, double y, double side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

PolygonSet polygonSetOf(std::initializer_list<PolygonSet::Polygon> polygons) {
  PolygonSet set;
  for (const auto& polygon : polygons) set.addPolygon(polygon);
  return set;
}

// Copies the points back to front, which flips the sign of the area and so makes a hole of a
// counter-clockwise square.
PolygonSet::Polygon polygonSetReversed(PolygonSet::Polygon polygon) {
  return PolygonSet::Polygon(polygon.rbegin(), polygon.rend());
}

TEST(PolygonSet, KeepsTheGivenPolygonAndItsTruncatedFixedPointPath) {
  const auto set = polygonSetOf({{{1.23456, -1.23456}, {2, 0}, {0, 2}}});
  EXPECT_EQ(set.getPolygon(0).front(), (PolygonSet::Point{1.23456, -1.23456}));
  // × 1000, truncated toward zero on both sides of 0.
  EXPECT_EQ(set.getPaths()[0][0], ClipperLib::IntPoint(1234, -1234));
  PolygonSet copy = set;
  // Adding a polygon leaves its doubles as given; this call rewrites them from the integer path,
  // 1234 / 1000 = 1.234, and the digits cut off earlier are lost.
  copy.updateDoublePolygons();
  EXPECT_EQ(copy.getPolygon(0).front(), (PolygonSet::Point{1.234, -1.234}));
}

TEST(PolygonSet, UnitesAndIntersectsOutlines) {
  PolygonSet united = polygonSetOf({polygonSetSquare(0, 0, 2)});
  united.unite(polygonSetOf({polygonSetSquare(1, 1, 2)}));
  ASSERT_EQ(united.size(), 1u);
  const auto box = united.getBoundingBox();
  EXPECT_DOUBLE_EQ(box.x, 0.0);
  EXPECT_DOUBLE_EQ(box.y, 0.0);
  EXPECT_DOUBLE_EQ(box.width, 3.0);
  EXPECT_DOUBLE_EQ(box.height, 3.0);
  // The second point lies within the 3 x 3 bounding box but in neither square, so a query that
  // looked at the box alone would fail.
  EXPECT_TRUE(united.contains(2.5, 2.5));
  EXPECT_FALSE(united.contains(2.5, 0.5));

  PolygonSet overlap = polygonSetOf({polygonSetSquare(0, 0, 2)});
  overlap.intersect(polygonSetOf({polygonSetSquare(1, 1, 2)}));
  ASSERT_EQ(overlap.size(), 1u);
  EXPECT_EQ(overlap.getBoundingBox().width, 1.0);
  // After clipping, the double polygons must have been rebuilt along with the paths, or an index
  // valid for one would not fit the other.
  EXPECT_EQ(overlap.getPolygons().size(), overlap.getPaths().size());

  const auto far = polygonSetOf({polygonSetSquare(10, 10, 1)});
  EXPECT_FALSE(polygonSetsIntersect(overlap, far));
  EXPECT_TRUE(polygonSetsIntersect(united, overlap));
  PolygonSet none = overlap;
  none.intersect(far);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.getPaths().empty());
}

TEST(PolygonSet, TellsWhetherOneOutlineLiesInsideAnother) {
  const auto outer = polygonSetOf({polygonSetSquare(0, 0, 10)});
  const auto inner = polygonSetOf({polygonSetSquare(2, 2, 3)});
  // The first argument is the enclosing outline, and an outline counts as lying inside itself.
  EXPECT_TRUE(isPolygonSetInside(outer, outer));
  EXPECT_TRUE(isPolygonSetInside(outer, inner));
  EXPECT_FALSE(isPolygonSetInside(inner, outer));
}

TEST(PolygonSet, CountsBordersAsInsideAndHolesAsOutside) {
  // A ring: the outer square and a hole path inside it.
  const auto ring = polygonSetOf({polygonSetSquare(0, 0, 10), polygonSetReversed(polygonSetSquare(2, 2, 6))});
  EXPECT_TRUE(ring.contains(1, 1));
  EXPECT_TRUE(ring.contains(0, 5)) << "on the outer border";
  EXPECT_TRUE(ring.containsPoint({10, 10})) << "a corner";
  EXPECT_FALSE(ring.contains(5, 5)) << "in the hole";
  EXPECT_FALSE(ring.contains(11, 5));
}

TEST(PolygonSet, SetsAndReportsPathOrientation) {
  auto set = polygonSetOf({polygonSetSquare(0, 0, 1), polygonSetReversed(polygonSetSquare(0, 0, 1))});
  EXPECT_TRUE(set.isOrientationPositive(0));
  EXPECT_FALSE(set.isOrientationPositive(1));
  // Turning the reversed square round again restores its first point as well as its direction, so
  // the exact comparison of point lists below holds.
  set.setOrientation(1, true);
  EXPECT_TRUE(set.isOrientationPositive(1));
  EXPECT_EQ(set.getPolygon(1), polygonSetSquare(0, 0, 1)) << "the double polygons follow the path";
  // This path is positive already and has to stay as it is rather than be reversed.
  set.setOrientation(0, true);
  EXPECT_EQ(set.getPolygon(0), polygonSetSquare(0, 0, 1));
}

TEST(PolygonSet, NormalizingSplitsASelfIntersectingPath) {
  // A bow tie crossing itself at (1, 1).
  auto set = polygonSetOf({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
  // The crossing becomes a shared corner of two triangles, one on the left and one on the right of
  // x = 1.
  set.normalize();
  EXPECT_EQ(set.size(), 2u);
}

TEST(PolygonSet, TransformsInPlaceKeepingEveryPathsOrientation) {
  auto ring = polygonSetOf({polygonSetSquare(0, 0, 10), polygonSetReversed(polygonSetSquare(2, 2, 6))});
  TransformMatrix mirror;  // x → -x, then move by 1 in y
  // Mirroring one axis reverses the sense of every path. Unless that is undone, the outer square
  // would turn negative and the hole positive.
  mirror(0, 0) = -1.0;
  mirror(1, 3) = 1.0;
  PolygonSet& result = ring.transformed(mirror);
  EXPECT_EQ(&result, &ring);
  EXPECT_TRUE(ring.isOrientationPositive(0));
  EXPECT_FALSE(ring.isOrientationPositive(1));
  const auto box = ring.getBoundingBox();
  EXPECT_DOUBLE_EQ(box.x, -10.0);
  EXPECT_DOUBLE_EQ(box.y, 1.0);
  // (-1, 2) is the image of (1, 1) in the ring, and (-5, 6) that of (5, 5) in the hole.
  EXPECT_TRUE(ring.contains(-1, 2));
  EXPECT_FALSE(ring.contains(-5, 6));
}

TEST(PolygonSet, RefusesATransformBeyondTheFixedPointRange) {
  auto set = polygonSetOf({polygonSetSquare(0, 0, 1)});
  TransformMatrix huge;
  huge(0, 0) = 1e7;  // 1 becomes 10,000,000, beyond ±2,147,483.647
  EXPECT_THAT([&] { set.transformed(huge); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Outline point 10000000.000000 lies beyond the coordinate range of outlines")));
}

TEST(PolygonSet, UnitesLooseIntegerPaths) {
  // Two squares sharing an edge and one apart.
  const ClipperLib::Paths paths = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                   {{10, 0}, {20, 0}, {20, 10}, {10, 10}},
                                   {{50, 50}, {60, 50}, {60, 60}, {50, 60}}};
  EXPECT_EQ(uniteAll(paths).size(), 2u);
  EXPECT_TRUE(uniteAll({}).empty());
}

}  // namespace
}  // namespace tavri::ms
