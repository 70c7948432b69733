/*
 * Tests the delegate that paints export, edit and delete icons at the right of tree rows and turns
 * clicks on them into signals. A small helper builds a two-level tree view, paints it once and
 * maps an offset within the last 60 pixels of the viewport to a point in a row. The tests then
 * send mouse events to the viewport and count the signals, or grab the viewport and look for the
 * dots that stand in for the icons.
 */
#include "src/ModelControl/ObjectManager/ExportEditDeleteDelegate.h"

#include <QImage>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// One top-level row with one child row, in a view 300 px wide.
struct ExportEditDeleteDelegateView {
  explicit ExportEditDeleteDelegateView(bool skipTopLevel) {
    // The items need no delete here: appendRow hands each one to its parent, and the model owns
    // the top one.
    auto* top = new QStandardItem("Kind");
    top->appendRow(new QStandardItem("Object"));
    model.appendRow(top);
    view.setModel(&model);
    // The view is the parent and so deletes the delegate; setItemDelegate alone does not take
    // ownership.
    delegate = new ExportEditDeleteDelegate(&view);
    delegate->setSkipTopLevelRows(skipTopLevel);
    view.setItemDelegate(delegate);
    view.setHeaderHidden(true);
    view.expandAll();
    view.resize(300, 120);
    view.show();
    // The icon area's place is found while painting.
    view.grab();
  }
  QModelIndex top() const { return model.index(0, 0); }
  QModelIndex child() const { return model.index(0, 0, top()); }
  // Measured from the viewport's width and not from 300, since a frame or scroll bar makes the
  // viewport narrower than the view.
  QPoint at(const QModelIndex& index, int dx) const {
    return {view.viewport()->width() - 60 + dx, view.visualRect(index).center().y()};
  }

  // Declared before the view, so the view is destroyed first and never refers to a dead model.
  QStandardItemModel model;
  QTreeView view;
  ExportEditDeleteDelegate* delegate = nullptr;
};

TEST(ExportEditDeleteDelegateTest, ClicksOnTheIconsGiveSaveEditAndRemove) {
  struct Case {
    int dx;
    bool child;
    int save, edit, remove;
  };
  // Right of the icon area's left edge: 15 the export icon, 25 the edit icon, 45 the delete icon,
  // which top-level rows lack; 65 lies past the icons.
  const Case cases[] = {{15, true, 1, 0, 0}, {25, true, 0, 1, 0}, {45, true, 0, 0, 1},
                        {45, false, 0, 0, 0}, {15, false, 1, 0, 0}, {65, true, 0, 0, 0}};
  for (const auto& c : cases) {
    // A fresh view and fresh spies for each case, so the counts start at zero and no click affects
    // the next case.
    ExportEditDeleteDelegateView fixture(false);
    QSignalSpy save(fixture.delegate, &ExportEditDeleteDelegate::save);
    QSignalSpy edit(fixture.delegate, &ExportEditDeleteDelegate::edit);
    QSignalSpy remove(fixture.delegate, &ExportEditDeleteDelegate::remove);
    const QModelIndex index = c.child ? fixture.child() : fixture.top();
    QTest::mousePress(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier, fixture.at(index, c.dx));
    // The release has to stay without effect of its own: a press alone already gives the signal,
    // and a second one would make the count 2.
    QTest::mouseRelease(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier, fixture.at(index, c.dx));
    EXPECT_EQ(save.count(), c.save) << c.dx << c.child;
    EXPECT_EQ(edit.count(), c.edit) << c.dx << c.child;
    EXPECT_EQ(remove.count(), c.remove) << c.dx << c.child;
    for (auto* spy : {&save, &edit, &remove}) {
      if (!spy->isEmpty()) {
        // The signal has to carry the clicked row, which tells a child from its parent.
        EXPECT_EQ(spy->first().first().value<QModelIndex>(), index);
      }
    }
  }
}

TEST(ExportEditDeleteDelegateTest, SkippedTopLevelRowsTakeClicksWithoutSignals) {
  ExportEditDeleteDelegateView fixture(true);
  QSignalSpy save(fixture.delegate, &ExportEditDeleteDelegate::save);
  // Offset 15 is the export icon on an ordinary row, so the zero count is due to the skipping; the
  // same offset on the child still gives a signal.
  QTest::mousePress(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier, fixture.at(fixture.top(), 15));
  EXPECT_EQ(save.count(), 0);
  QTest::mousePress(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier, fixture.at(fixture.child(), 15));
  EXPECT_EQ(save.count(), 1);
}

TEST(ExportEditDeleteDelegateTest, RowsAwayFromTheMouseShowDotsWhereTheIconsGo) {
  for (bool skip : {false, true}) {
    ExportEditDeleteDelegateView fixture(skip);
    // Keeps the result independent of where the pointer happens to be on the test machine.
    fixture.view.viewport()->setAttribute(Qt::WA_UnderMouse, false);
    const QImage picture = fixture.view.viewport()->grab().toImage();
    const int offset = fixture.view.viewport()->width() - 60;
    const QColor background = fixture.view.palette().color(QPalette::Base);
    // Any pixel of the small dot's neighbourhood that is not the row's background.
    auto dark = [&](const QModelIndex& index, int dx) {
      // Searches 5 by 4 pixels around the dot's centre, for dx 10 the columns 8 to 12 of the icon
      // area.
      const int middle = fixture.view.visualRect(index).top() + fixture.view.visualRect(index).height() / 2;
      for (int x = offset + dx - 2; x <= offset + dx + 2; ++x) {
        for (int y = middle - 2; y <= middle + 1; ++y) {
          if (QColor(picture.pixel(x, y)) != background) return true;
        }
      }
      return false;
    };
    // Child rows: three dots; top-level rows two, or none when skipped.
    EXPECT_TRUE(dark(fixture.child(), 10));
    EXPECT_TRUE(dark(fixture.child(), 30));
    EXPECT_TRUE(dark(fixture.child(), 50));
    // The gap between the dots at 30 and 50 has to be blank, which shows that the check can fail
    // and that the row has no other marks there.
    EXPECT_FALSE(dark(fixture.child(), 40));
    EXPECT_EQ(dark(fixture.top(), 10), !skip);
    EXPECT_EQ(dark(fixture.top(), 30), !skip);
    EXPECT_FALSE(dark(fixture.top(), 50));
  }
}

}  // namespace
