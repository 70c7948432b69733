/*
 * Checks how a flat set of outlines becomes a tree in which an outline hangs below the one
 * enclosing it, and how nesting decides what counts as inside: outer squares and islands do, holes
 * do not. The parameterised test adds the same four squares in different orders and expects the
 * same tree, while the last test cancels the build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/PolygonTreeNode.h"
#include "tavri/ms/RegionGeometry.h"
#include "tests/support/RecordingCallback.h"

namespace tavri::ms {
namespace {

PolygonSet::Polygon polygonTreeSquare(double x, double y, double side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// An outer square, a hole inside it and an island inside the hole.
const PolygonSet::Polygon kPolygonTreeOuter = polygonTreeSquare(0, 0, 10);
// Wound the same way as the outer square, so the nesting must be found from position and not from
// orientation.
const PolygonSet::Polygon kPolygonTreeHole = polygonTreeSquare(2, 2, 6);
const PolygonSet::Polygon kPolygonTreeIsland = polygonTreeSquare(4, 4, 2);
const PolygonSet::Polygon kPolygonTreeApart = polygonTreeSquare(20, 0, 1);

class PolygonTreeOrders : public testing::TestWithParam<std::vector<int>> {};

TEST_P(PolygonTreeOrders, NestsHolesAndIslandsWhateverTheOrder) {
  const std::vector<PolygonSet::Polygon> polygons = {kPolygonTreeOuter, kPolygonTreeHole, kPolygonTreeIsland,
                                                     kPolygonTreeApart};
  PolygonSet set;
  for (const int index : GetParam()) set.addPolygon(polygons[index]);
  NoCallback callback;
  const PolygonTree tree = buildPolygonTree(set, callback);

  ASSERT_EQ(tree.getChildren().size(), 2u);
  // The order of the top nodes is left open, so the outer square is recognised by its single
  // child; the square apart has none.
  const auto outer = std::find_if(tree.getChildren().begin(), tree.getChildren().end(),
                                  [](const PolygonTreeNode& node) { return node.getChildren().size() == 1; });
  ASSERT_NE(outer, tree.getChildren().end());
  // Boxes are in fixed-point units, 1000 to one unit of the outline, so 10 becomes 10000.
  EXPECT_EQ(outer->getBox().maxX, 10000);
  const auto& hole = outer->getChildren().front();
  EXPECT_EQ(hole.getBox().minX, 2000);
  ASSERT_EQ(hole.getChildren().size(), 1u);
  EXPECT_EQ(hole.getChildren().front().getBox().minX, 4000);

  EXPECT_TRUE(tree.contains(PolygonSet::Point{1, 1}));
  EXPECT_FALSE(tree.contains(PolygonSet::Point{3, 3})) << "in the hole";
  EXPECT_TRUE(tree.contains(PolygonSet::Point{5, 5})) << "on the island";
  EXPECT_TRUE(tree.contains(PolygonSet::Point{20.5, 0.5}));
  EXPECT_FALSE(tree.contains(PolygonSet::Point{15, 5}));
}

// The numbers index the vector in the test: {2, 1, 0, 3} adds the island, then the hole, then the
// outer square, so what encloses arrives after what it encloses.
INSTANTIATE_TEST_SUITE_P(PolygonTree, PolygonTreeOrders,
                         testing::Values(std::vector<int>{0, 1, 2, 3}, std::vector<int>{2, 1, 0, 3},
                                         std::vector<int>{3, 2, 0, 1}, std::vector<int>{1, 3, 2, 0}));

TEST(PolygonTree, GivesAnEmptyTreeWhenCancelled) {
  PolygonSet set;
  set.addPolygon(kPolygonTreeOuter);
  set.addPolygon(kPolygonTreeApart);
  tavri::test::RecordingCallback callback;
  // Cancelling comes before the build, which must then return a bare root.
  callback.cancel();
  const PolygonTree tree = buildPolygonTree(set, callback);
  EXPECT_TRUE(tree.isRoot());
  EXPECT_TRUE(tree.getChildren().empty());
}

}  // namespace
}  // namespace tavri::ms
