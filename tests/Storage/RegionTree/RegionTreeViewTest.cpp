/*
 * Drives the tree view with simulated mouse and key events and checks which part of a row it
 * reports and which rows end up selected. The fixture fills the model, attaches the view, opens
 * all rows and shows them, so that a row found by name has a rectangle to click in. A model tester
 * watches the model during each test and aborts on an inconsistency.
 */
#include "Storage/RegionTree/RegionTreeView.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "tests/Storage/RegionTree/RegionTreeProject.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"

namespace {

using tavri::test::regionTreeRow;

/// Holds modifier keys as the keyboard holds them, until it goes.
class RegionTreeViewHeldKeys {
public:
  RegionTreeViewHeldKeys(QWidget* widget, Qt::KeyboardModifiers modifiers) : widget_(widget), modifiers_(modifiers) {
    // The key only carries the modifiers. A call such as expand() receives no event, so the
    // modifiers must already count as held when it runs.
    QTest::keyPress(widget_, Qt::Key_F20, modifiers_);
  }
  ~RegionTreeViewHeldKeys() {
    QTest::keyRelease(widget_, Qt::Key_F20, modifiers_);
    // The release of a modifier key may still report it held: a plain key leaves none.
    QTest::keyClick(widget_, Qt::Key_F20, Qt::NoModifier);
  }

private:
  // Not owned; the widget must outlive this object, because the destructor still sends it key
  // events.
  QWidget* widget_;
  Qt::KeyboardModifiers modifiers_;
};

/// A checkable tree with the Grade column over the root region and the attribute group.
class RegionTreeViewTest : public testing::Test {
protected:
  RegionTreeViewTest() {
    model_.setRegionsCheckable(true);
    model_.setItemsRecursiveCheckable(true);
    model_.addAttributeColumn(project_.grade);
    model_.setRootRegion(project_.root);
    // The second root joins the first instead of replacing it: the tests find both Tumour and
    // Attributes.
    model_.setRootRegion(project_.grade);
    view_.setModel(&model_);
    view_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_.resize(400, 400);
    // Only rows that exist can be opened, so this follows both roots.
    view_.expandAll();
    view_.show();
  }
  QModelIndex row(const char* name) const { return regionTreeRow(model_, name); }
  int checkZone() const {
    // The widths come from the style, so click positions are computed and not fixed in pixels.
    return view_.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
           view_.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  }
  /// Presses at x pixels right of the cell's left edge, in the middle of its height.
  void pressAt(const QModelIndex& index, int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The rectangle is in viewport coordinates, so the click goes to the viewport. A row below a
    // collapsed one has an empty rectangle and cannot be hit this way.
    const QRect rect = view_.visualRect(index);
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, modifiers, QPoint(rect.left() + x, rect.center().y()));
  }
  std::set<std::string> selectedNames() const {
    std::set<std::string> names;
    for (const QModelIndex& index : view_.selectionModel()->selectedRows()) {
      names.insert(index.data().toString().toStdString());
    }
    return names;
  }
  void select(std::initializer_list<const char*> names) {
    QItemSelection selection;
    for (const char* name : names) selection.select(row(name), row(name));
    // Replaces the former selection and widens each index to its full row, which selectedRows()
    // needs to report it.
    view_.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  tavri::test::RegionTreeProject project_;
  RegionTreeModel model_;
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
  RegionTreeView view_;
};

TEST_F(RegionTreeViewTest, TellsWhichPartOfTheRowAPressHit) {
  QSignalSpy identities(&view_, &RegionTreeView::clickIdentityEvent);
  struct Press {
    const char* name;
    int column;
    int x;  // from the cell's left edge; negative: from the check zone's end
    int identity;
  };
  const int icon = 12;
  for (const Press& press : {Press{"Tumour", 0, -1000, 0}, Press{"Tumour", 0, 2, 1}, Press{"Tumour", 0, icon + 4, 2},
                             Press{"Attributes", 0, 2, 2}, Press{"Tumour", 1, 3, 2}}) {
    identities.clear();
    const QModelIndex index = row(press.name).siblingAtColumn(press.column);
    // The value -1000 means the middle of the check zone. Other offsets start at the zone's end in
    // column 0 and at the cell's edge in column 1: with a zone of 20 pixels, -1000 gives 10, 2
    // gives 22 and icon + 4 gives 36.
    const int x = press.x == -1000 ? checkZone() / 2 : (press.column == 0 ? checkZone() : 0) + press.x;
    pressAt(index, x);
    ASSERT_EQ(identities.count(), 1) << press.name << " " << press.x;
    EXPECT_EQ(identities[0][0].value<QModelIndex>(), index) << press.name;
    EXPECT_EQ(identities[0][1].toInt(), press.identity) << press.name << " " << press.x;
  }
  // Just one press in the table hit Tumour's check zone, so it was toggled once; a second toggle
  // would have cleared it again.
  EXPECT_EQ(row("Tumour").data(Qt::CheckStateRole).toInt(), Qt::Checked) << "the check box still works";

  // Below the rows nothing happens at all: the current row stays.
  identities.clear();
  view_.setCurrentIndex(row("Stroma"));
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, view_.viewport()->height() - 3));
  EXPECT_EQ(identities.count(), 0);
  EXPECT_EQ(view_.currentIndex(), row("Stroma"));
}

TEST_F(RegionTreeViewTest, CtrlAltClickKeepsOnlyTheSelectedRowsBelowTheClickedOne) {
  select({"Tumour", "Core", "Stroma", "Root"});
  pressAt(row("Tumour"), checkZone() + 20, Qt::ControlModifier | Qt::AltModifier);
  // Core is the only selected row below Tumour. The clicked row itself, its sibling Stroma and its
  // ancestor Root all drop out.
  EXPECT_EQ(selectedNames(), std::set<std::string>({"Core"}));
  select({"Tumour", "Core"});
  pressAt(row("Tumour").siblingAtColumn(1), 5, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(selectedNames().empty()) << "ancestors are rows of column 0";
}

TEST_F(RegionTreeViewTest, ExpandingWithModifiersSelectsBelowTheNode) {
  view_.collapseAll();
  select({"Root"});
  {
    // The inner block releases the keys before the selection is checked. Ctrl with Shift reaches
    // every level below the opened row, and Root itself leaves the selection.
    const RegionTreeViewHeldKeys keys(&view_, Qt::ControlModifier | Qt::ShiftModifier);
    view_.expand(row("Tissue").parent());
  }
  EXPECT_EQ(selectedNames(), std::set<std::string>({"Tissue", "Tumour", "Core", "Stroma"}));
  EXPECT_TRUE(view_.isExpanded(row("Tumour")));

  view_.collapseAll();
  {
    // Shift alone takes the direct children, so Core, one level deeper, is not selected.
    const RegionTreeViewHeldKeys keys(&view_, Qt::ShiftModifier);
    view_.expand(row("Tissue"));
  }
  EXPECT_EQ(selectedNames(), std::set<std::string>({"Tumour", "Stroma"}));

  view_.collapseAll();
  view_.expand(row("Tissue").parent());
  EXPECT_EQ(selectedNames(), std::set<std::string>({"Tumour", "Stroma"})) << "no modifiers";
}

}  // namespace
