/*
 * Pins the arithmetic of DataRect, which is built from left, top, width and height and derives
 * right and bottom from them: printing, moving one edge or both, comparing and uniting.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Plotter/DataRect.h"

namespace {

TEST(DataRect, WritesBothGroupsWithoutSeparator) {
  std::ostringstream out;
  out << DataRect(1, 2, 3, 4);
  EXPECT_EQ(out.str(), "(1, 2)(3, 4)");
}

TEST(DataRect, EdgeSettersKeepTheOppositeEdge) {
  DataRect rect(1, 0, 3, 1);
  // The rectangle spans x 1 to 4; with the right edge kept at 4, the width grows from 3 to 4.
  rect.setLeft(0);
  EXPECT_EQ(rect.left(), 0);
  EXPECT_EQ(rect.width(), 4);
  EXPECT_EQ(rect.right(), 4);
  rect.setBottom(5);
  EXPECT_EQ(rect.height(), 5);
  EXPECT_EQ(rect.top(), 0);
  rect.setTop(2);
  EXPECT_EQ(rect.bottom(), 5);
  EXPECT_EQ(rect.height(), 3);
  rect.setRight(10);
  EXPECT_EQ(rect.left(), 0);
  EXPECT_EQ(rect.width(), 10);
}

TEST(DataRect, TranslateMovesBothEdges) {
  DataRect rect(0, 0, 10, 10);
  rect.translate(2, -1);
  EXPECT_EQ(rect, DataRect(2, -1, 10, 10));
  EXPECT_EQ(rect.right(), 12);
  EXPECT_EQ(rect.bottom(), 9);
}

TEST(DataRect, EqualityIsAbsoluteForPositionsAndRelativeForSizes) {
  DataRect a(1, 1, 2, 2);
  DataRect b = a;
  b.translate(0, 0);
  EXPECT_EQ(a, b);
  // 1e-13 apart in x: the setters work in float, so build the shift on the stored double.
  DataRect shifted(0, 0, 0, 0);
  DataRect base(0, 0, 0, 0);
  shifted.setLeft(1e-13f);
  // setLeft() alone leaves the width at -1e-13, and sizes have no absolute tolerance, so the right
  // edge must follow to bring it back to 0.
  shifted.setRight(1e-13f);
  EXPECT_EQ(shifted, base);
  EXPECT_NE(DataRect(0, 0, 0, 0), DataRect(0, 0, 1e-30f, 0));
  EXPECT_EQ(DataRect(5, 5, 0, 0), DataRect(5, 5, 0, 0));
  EXPECT_NE(DataRect(0, 0, 1, 1), DataRect(0, 0, 1.0001f, 1));
}

TEST(DataRect, UniteWidensOnlyWhereTheOtherReaches) {
  DataRect rect(0, 0, 10, 5);
  rect.uniteX(DataRect(12, 100, 3, 0));
  EXPECT_EQ(rect, DataRect(0, 0, 15, 5));
  // The other rectangle covers y -2 to -1, so y becomes -2 to 5 while its far-off x is ignored.
  rect.uniteY(DataRect(-100, -2, 1, 1));
  EXPECT_EQ(rect, DataRect(0, -2, 15, 7));
  rect.unite(DataRect(-1, 0, 1, 10));
  EXPECT_EQ(rect, DataRect(-1, -2, 16, 12));
  EXPECT_TRUE(DataRect(3, 4, 0, 0).isNull());
  EXPECT_FALSE(DataRect(3, 4, 0, 1).isNull());
}

}  // namespace
