// A filter that keeps the way to matches, and a tree view with a spreadsheet's keys.
#include <QApplication>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/ExcelLikeTreeView.h"
#include "Common/RecursiveFilterProxyModel.h"

namespace {

constexpr int recursiveFilterRole = Qt::UserRole + 3;

QStandardItem* recursiveFilterItem(const QString& name) {
  auto* item = new QStandardItem(name);
  // The name is stored both as display text and under the role the filter reads, so the expected
  // lists can use the same words as the pattern.
  item->setData(name, recursiveFilterRole);
  return item;
}

// Walks the first column depth first and puts a row before its children. Each level prefixes its
// own text, so "slab" under "deep" becomes "deep/slab".
QStringList recursiveFilterShown(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex()) {
  QStringList names;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    names << index.data().toString();
    for (const QString& child : recursiveFilterShown(model, index)) names << index.data().toString() + "/" + child;
  }
  return names;
}

TEST(RecursiveFilterProxyModel, KeepsMatchesWithTheRowsLeadingToThem) {
  QStandardItemModel model;
  QStandardItem* x = recursiveFilterItem("x");
  x->appendRow(recursiveFilterItem("ABC"));
  x->appendRow(recursiveFilterItem("xyz"));
  QStandardItem* deep = recursiveFilterItem("deep");
  deep->appendRow(recursiveFilterItem("slab"));
  deep->appendRow(recursiveFilterItem("none"));
  model.appendRow(deep);
  QStandardItem* own = recursiveFilterItem("tab");
  own->appendRow(recursiveFilterItem("q"));
  model.appendRow(x);
  model.appendRow(own);
  model.appendRow(recursiveFilterItem("other"));
  RecursiveFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterRole(recursiveFilterRole);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  EXPECT_EQ(recursiveFilterShown(proxy),
            (QStringList{"deep", "deep/slab", "deep/none", "x", "x/ABC", "x/xyz", "tab", "tab/q", "other"}));
  // Ignoring case, "ab" matches "slab", "ABC" and "tab". "deep" and "x" stay only because they
  // lead to a match, while "q" goes although its parent matches: a match keeps its ancestors, not
  // its children.
  proxy.setFilterRegExp("ab");
  EXPECT_EQ(recursiveFilterShown(proxy), (QStringList{"deep", "deep/slab", "x", "x/ABC", "tab"}));
}

// Rows 0 and 2 are editable in columns 1 and 2; row 1 nowhere.
struct ExcelLikeTreeViewFixture : testing::Test {
  QStandardItemModel model{4, 3};
  // Declared after the model, so it is destroyed before the model it shows.
  ExcelLikeTreeView view;

  ExcelLikeTreeViewFixture() {
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        auto* item = new QStandardItem(QString("%1,%2").arg(row).arg(column));
        item->setEditable(row != 1 && column > 0);
        model.setItem(row, column, item);
      }
    }
    // Row 3 keeps column 2 as its only editable cell, so a jump from (2, 2) has to pass over (3,
    // 1).
    model.item(3, 1)->setEditable(false);
    view.setModel(&model);
    // Without edit triggers no key press opens an editor, which would take the keys that follow.
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.show();
    QApplication::processEvents();
  }

  // Sets the current cell anew, sends one key and returns where the current cell ended up, so no
  // call depends on the one before.
  std::pair<int, int> press(int row, int column, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view.setCurrentIndex(model.index(row, column));
    QTest::keyClick(&view, key, modifiers);
    return {view.currentIndex().row(), view.currentIndex().column()};
  }
};

TEST_F(ExcelLikeTreeViewFixture, ReturnMovesDownShiftReturnUp) {
  // Row 1 is not editable, yet Return stops there: it steps by rows and skips nothing, unlike Left
  // and Right.
  EXPECT_EQ(press(0, 1, Qt::Key_Return), std::make_pair(1, 1));
  EXPECT_EQ(press(2, 1, Qt::Key_Return, Qt::ShiftModifier), std::make_pair(1, 1));
  EXPECT_EQ(press(0, 2, Qt::Key_Return, Qt::ControlModifier), std::make_pair(1, 2));
  EXPECT_EQ(press(0, 2, Qt::Key_Enter), std::make_pair(1, 2));
}

TEST_F(ExcelLikeTreeViewFixture, LeftAndRightJumpBetweenEditableCellsAcrossRows) {
  EXPECT_EQ(press(0, 1, Qt::Key_Right), std::make_pair(0, 2));
  // Row 1 has no editable cell: passed over.
  EXPECT_EQ(press(0, 2, Qt::Key_Right), std::make_pair(2, 1));
  // Going back from the first editable cell of row 2 leads past row 1 to the last editable cell of
  // row 0.
  EXPECT_EQ(press(2, 1, Qt::Key_Left), std::make_pair(0, 2));
  EXPECT_EQ(press(2, 2, Qt::Key_Right), std::make_pair(3, 2));
  // The last editable cell of the last row: nowhere to go.
  EXPECT_EQ(press(3, 2, Qt::Key_Right), std::make_pair(3, 2));
  // Column 0 is not editable and there is no row above, so the current cell stays.
  EXPECT_EQ(press(0, 1, Qt::Key_Left), std::make_pair(0, 1));
  // The starting cell need not be editable itself.
  EXPECT_EQ(press(0, 0, Qt::Key_Right), std::make_pair(0, 1));
}

TEST_F(ExcelLikeTreeViewFixture, WithoutACurrentCellNoKeyMoves) {
  view.setCurrentIndex(QModelIndex());
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}) {
    QTest::keyClick(&view, key);
    EXPECT_FALSE(view.currentIndex().isValid()) << key;
  }
}

}  // namespace
