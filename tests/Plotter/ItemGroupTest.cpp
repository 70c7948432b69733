/*
 * Checks how a group combines its children: rectangles are united, change signals passed on, paint
 * calls forwarded and the nearest hit chosen. The children are PlotTestItem objects with preset
 * answers, owned by the tests and not by the group. Hiding a child takes it out of these results,
 * and hiding the group silences all of it.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Plotter/ItemGroup.h"
#include "tests/Plotter/PlotTestItem.h"

namespace {

TEST(ItemGroup, EmptyGroupHasNullRectangles) {
  ItemGroup group(nullptr);
  EXPECT_TRUE(group.isEmpty());
  EXPECT_EQ(group.getBoundingRect(), DataRect(0, 0, 0, 0));
  EXPECT_EQ(group.getDataRect(0, 100), DataRect(0, 0, 0, 0));
}

TEST(ItemGroup, AnswerWithoutHeightWidensOnlyTheXRange) {
  ItemGroup group(nullptr);
  PlotTestItem a;
  PlotTestItem b;
  a.dataRect = DataRect(0, 0, 10, 5);
  b.dataRect = DataRect(12, 0, 3, 0);  // a selection: x extent only
  group.addItem(&b);
  group.addItem(&a);
  EXPECT_EQ(group.getDataRect(0, 100), DataRect(0, 0, 15, 5));
}

TEST(ItemGroup, ChildWithoutSamplesInRangeLeavesTheOthersYRangeInEitherOrder) {
  // A spectrum with no tree node inside the range answers top +inf, height -inf.
  PlotTestItem empty;
  PlotTestItem full;
  const float inf = std::numeric_limits<float>::infinity();
  // Top plus height is inf - inf, which is NaN, and comparisons with NaN are false. A plain
  // minimum and maximum could then depend on which child comes first, so both orders are tried.
  empty.dataRect = DataRect(50, inf, 10, -inf);
  full.dataRect = DataRect(50, 1, 10, 4);
  for (const bool emptyFirst : {true, false}) {
    ItemGroup group(nullptr);
    group.addItem(emptyFirst ? &empty : &full);
    group.addItem(emptyFirst ? &full : &empty);
    EXPECT_EQ(group.getDataRect(50, 60), DataRect(50, 1, 10, 4)) << "empty first: " << emptyFirst;
  }
}

TEST(ItemGroup, BoundingRectUnitesVisibleChildren) {
  ItemGroup group(nullptr);
  PlotTestItem a;
  PlotTestItem b;
  PlotTestItem hidden;
  a.boundingRect = DataRect(0, 0, 10, 5);
  b.boundingRect = DataRect(20, -5, 5, 5);
  // Counted by mistake, this child would pull the left and top edges to -100.
  hidden.boundingRect = DataRect(-100, -100, 1, 1);
  hidden.setVisible(false);
  group.addItem(&a);
  group.addItem(&hidden);
  group.addItem(&b);
  // The visible children cover x 0 to 10 and 20 to 25, y 0 to 5 and -5 to 0; the gap in x is
  // bridged.
  EXPECT_EQ(group.getBoundingRect(), DataRect(0, -5, 25, 10));
  group.setVisible(false);
  EXPECT_EQ(group.getBoundingRect(), DataRect(0, 0, 0, 0));
  EXPECT_EQ(group.getDataRect(0, 1), DataRect(0, 0, 0, 0));
}

TEST(ItemGroup, VisibilitySignalsOnlyOnChangeAndHiddenItemsStaySilent) {
  PlotTestItem item;
  QSignalSpy spy(&item, &PlotItem::itemChanged);
  item.setVisible(false);
  EXPECT_EQ(spy.count(), 1);
  item.setVisible(false);
  EXPECT_EQ(spy.count(), 1);
  // A change of a hidden item is swallowed, so the count stays at 1.
  item.emitItemChanged();
  EXPECT_EQ(spy.count(), 1);
  // Showing the item signals once and the explicit change once more, which makes 3.
  item.setVisible(true);
  item.emitItemChanged();
  EXPECT_EQ(spy.count(), 3);
}

TEST(ItemGroup, DestroyedChildLeavesTheGroupAndSignals) {
  ItemGroup group(nullptr);
  // Held by pointer so that it can be destroyed while the group still lists it.
  auto child = std::make_unique<PlotTestItem>();
  child->boundingRect = DataRect(0, 0, 1, 1);
  group.addItem(child.get());
  // The spy starts after addItem(), so it counts only the child's change and its destruction.
  QSignalSpy spy(&group, &PlotItem::itemChanged);
  child->emitItemChanged();
  EXPECT_EQ(spy.count(), 1);
  child.reset();
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(group.isEmpty());
}

TEST(ItemGroup, NearestTakesTheSmallestDistanceAndTheEarlierChildOnTies) {
  ItemGroup group(nullptr);
  PlotTestItem first;
  PlotTestItem second;
  PlotTestItem third;
  first.hit.distance = 5;
  second.hit.distance = 5;
  third.hit.distance = 7;
  // The farthest child goes in first, so being first is not enough to win.
  group.addItem(&third);
  group.addItem(&first);
  group.addItem(&second);
  const auto identity = [](const QPointF& p) { return p; };
  EXPECT_EQ(group.findNearest(QPointF(0, 0), identity).item, &first);
  // PlotTestItem answers findNearest() even when hidden, so the group itself has to skip it.
  first.setVisible(false);
  EXPECT_EQ(group.findNearest(QPointF(0, 0), identity).item, &second);
  group.setVisible(false);
  EXPECT_EQ(group.findNearest(QPointF(0, 0), identity).item, nullptr);
}

TEST(ItemGroup, PaintsChildrenOnlyWhileVisible) {
  ItemGroup group(nullptr);
  PlotTestItem child;
  group.addItem(&child);
  // A null painter will do because the test item just counts the call.
  group.paint(nullptr, QTransform(), QRectF(), DataRect());
  group.setVisible(false);
  group.paint(nullptr, QTransform(), QRectF(), DataRect());
  EXPECT_EQ(child.paintCount, 1);
}

}  // namespace
