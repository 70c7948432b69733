#include "src/ModelControl/DeleteItemDelegate.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList deleteItemDelegateTestNames(const QStandardItemModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) names << model.item(row, 0)->text();
  return names;
}

TEST(DeleteItemDelegateTest, PressingTheButtonRemovesExactlyItsRow) {
  QStandardItemModel model(0, 3);
  // Data that reads as true in the buttons' cells must not press them.
  for (const char* name : {"a", "b", "c", "d"}) {
    model.appendRow({new QStandardItem(name), new QStandardItem("x"), new QStandardItem("keep")});
  }
  QTableView view;
  view.setModel(&model);
  view.setItemDelegateForColumn(2, new DeleteItemDelegate(&view));
  for (int row = 0; row < model.rowCount(); ++row) view.openPersistentEditor(model.index(row, 2));
  view.show();
  // The editors get their places while the view shows.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  auto* button = qobject_cast<QPushButton*>(view.indexWidget(model.index(1, 2)));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->text().isEmpty());
  EXPECT_TRUE(button->isCheckable());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(deleteItemDelegateTestNames(model), QStringList({"a", "c", "d"}));
  // The cell's data is never written.
  EXPECT_EQ(model.item(1, 2)->text(), "keep");

  // The buttons of the rows that moved up remove their own rows.
  QTest::mouseClick(qobject_cast<QPushButton*>(view.indexWidget(model.index(2, 2))), Qt::LeftButton);
  EXPECT_EQ(deleteItemDelegateTestNames(model), QStringList({"a", "c"}));
}

TEST(DeleteItemDelegateTest, ACommitWithoutAPressRemovesNothing) {
  QStandardItemModel model(2, 3);
  QTableView view;
  view.setModel(&model);
  auto* delegate = new DeleteItemDelegate(&view);
  view.setItemDelegateForColumn(2, delegate);
  view.openPersistentEditor(model.index(0, 2));
  QWidget* editor = view.indexWidget(model.index(0, 2));
  ASSERT_NE(editor, nullptr);
  delegate->setModelData(editor, &model, model.index(0, 2));
  delegate->setModelData(editor, &model, QModelIndex());
  EXPECT_EQ(model.rowCount(), 2);
}

}  // namespace
