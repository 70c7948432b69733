// Bold rows by a filter on the model's data, and a connection that can be taken away and back.
#include <QAction>
#include <QFont>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

#include "Common/ModelItemDataFilter.h"
#include "Common/SignalBlocker.h"

namespace {

// Lies in the range Qt leaves to applications, so writing the id here does not touch the display
// text or the font of an item.
constexpr int modelItemDataFilterRole = Qt::UserRole + 1;

// The weight 75 is the mark that bold() looks for, so the two must change together.
QFont modelItemDataFilterBold() {
  QFont font;
  font.setWeight(75);
  return font;
}

// A model whose content can be declared new, as a reset does.
struct ModelItemDataFilterModel : QStandardItemModel {
  void reset() {
    beginResetModel();
    endResetModel();
  }
};

// Rows "a", "b", "a", all in italic. The italic font tells a restored row from one whose font was
// merely cleared, which a check of the weight alone could not do.
struct ModelItemDataFilterList {
  ModelItemDataFilterModel model;
  QFont italic;

  ModelItemDataFilterList() {
    italic.setItalic(true);
    for (const char* id : {"a", "b", "a"}) {
      auto* item = new QStandardItem(id);
      item->setData(QString(id), modelItemDataFilterRole);
      item->setData(italic, Qt::FontRole);
      model.appendRow(item);
    }
  }

  // Reads the fonts through the model, as a view would. A row without a stored font yields a
  // default QFont and so counts as not bold.
  std::vector<bool> bold() const {
    std::vector<bool> result;
    for (int row = 0; row < model.rowCount(); ++row) {
      result.push_back(model.index(row, 0).data(Qt::FontRole).value<QFont>().weight() == 75);
    }
    return result;
  }

  // The filter has no parent, so the returned pointer owns it. It works on this list's model and
  // must go first; the tests get that by declaring the pointer after the list.
  std::unique_ptr<ModelItemDataFilter> filter(bool restore, int mode, const QString& value = "a") {
    auto result = std::make_unique<ModelItemDataFilter>(nullptr, restore);
    result->setModel(&model);
    result->setFilter(modelItemDataFilterRole, value, Qt::FontRole, modelItemDataFilterBold(), mode);
    return result;
  }
};

struct ModelItemDataFilterFixture : testing::Test, ModelItemDataFilterList {};

TEST_F(ModelItemDataFilterFixture, ModesPickEqualOrDifferentItems) {
  // Mode 0 marks the rows equal to "a", mode 1 the rows that differ from it, and mode 2 none.
  // Separate lists keep the fonts set by one mode out of the next check.
  auto equal = filter(false, 0);
  EXPECT_EQ(bold(), (std::vector<bool>{true, false, true}));
  ModelItemDataFilterList other;
  auto different = other.filter(false, 1);
  EXPECT_EQ(other.bold(), (std::vector<bool>{false, true, false}));
  ModelItemDataFilterList none;
  auto neither = none.filter(false, 2);
  EXPECT_EQ(none.bold(), (std::vector<bool>{false, false, false}));
}

TEST_F(ModelItemDataFilterFixture, RestoreFlagDecidesWhetherFontsComeBack) {
  // This reset() belongs to the unique_ptr: the filter is destroyed right after it has marked the
  // rows, which is the moment the fonts come back.
  filter(true, 0).reset();
  EXPECT_EQ(bold(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(model.index(0, 0).data(Qt::FontRole).value<QFont>(), italic);
  filter(false, 0).reset();
  EXPECT_EQ(bold(), (std::vector<bool>{true, false, true}));
}

TEST_F(ModelItemDataFilterFixture, AnItemAlreadyShowingTheTargetIsLeftAlone) {
  // Row 0 is bold before the filter exists, so the filter must not take it for its own work: at
  // the end row 2 loses its bold and row 0 keeps it.
  model.item(0)->setData(modelItemDataFilterBold(), Qt::FontRole);
  filter(true, 0).reset();
  EXPECT_EQ(bold(), (std::vector<bool>{true, false, false}));
}

TEST_F(ModelItemDataFilterFixture, ANewFilterRestoresFirstAndAResetReapplies) {
  auto active = filter(true, 0);
  // Without the restore between the two filters, rows 0 and 2 would still be bold from "a" and the
  // result would be true, true, true.
  active->setFilter(modelItemDataFilterRole, QString("b"), Qt::FontRole, modelItemDataFilterBold(), 0);
  EXPECT_EQ(bold(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(model.index(0, 0).data(Qt::FontRole).value<QFont>(), italic);

  // A flat list has nothing below a changed or inserted item: those stay as they are.
  model.item(0)->setData(QString("b"), modelItemDataFilterRole);
  auto* inserted = new QStandardItem("b");
  inserted->setData(QString("b"), modelItemDataFilterRole);
  model.appendRow(inserted);
  EXPECT_EQ(bold(), (std::vector<bool>{false, true, false, false}));

  // A reset picks up the whole new content.
  model.reset();
  // Rows 0, 1 and 3 now hold "b" and row 2 still holds "a".
  EXPECT_EQ(bold(), (std::vector<bool>{true, true, false, true}));
}

TEST_F(ModelItemDataFilterFixture, ItemsBelowAnInsertedRowAreExamined) {
  auto active = filter(true, 0);
  auto* folder = new QStandardItem("folder");
  folder->setData(QString("x"), modelItemDataFilterRole);
  auto* child = new QStandardItem("child");
  child->setData(QString("a"), modelItemDataFilterRole);
  // The child is attached before the folder enters the model, so the model announces one inserted
  // row, the folder, and the filter has to look below it to find the child.
  folder->appendRow(child);
  model.appendRow(folder);
  EXPECT_EQ(child->data(Qt::FontRole).value<QFont>().weight(), 75);
  EXPECT_NE(folder->data(Qt::FontRole).value<QFont>().weight(), 75);
  // The child had no font of its own, so restoring must take the bold away again.
  active.reset();
  EXPECT_NE(child->data(Qt::FontRole).value<QFont>().weight(), 75);
}

TEST(SignalBlocker, BlockedNothingUnblockedOnceAfterTheReceiverDiesNothing) {
  QAction sender(nullptr);
  // On the heap, because the test deletes the receiver while the blocker still refers to it.
  auto* receiver = new QAction(nullptr);
  int delivered = 0;
  QObject::connect(receiver, &QAction::triggered, [&delivered] { ++delivered; });
  // Nothing else connects the two actions, so the first delivery below shows that the constructor
  // makes the connection itself.
  SignalBlocker blocker(&sender, SIGNAL(triggered()), receiver, SLOT(trigger()));
  sender.trigger();
  EXPECT_EQ(delivered, 1);
  blocker.block();
  sender.trigger();
  EXPECT_EQ(delivered, 1);
  blocker.unblock();
  sender.trigger();
  EXPECT_EQ(delivered, 2);

  // Blocking and unblocking must now cope with a receiver that is gone and must not connect to it
  // again.
  delete receiver;
  blocker.block();
  blocker.unblock();
  sender.trigger();
  EXPECT_EQ(delivered, 2);
}

}  // namespace
