/*
 * Checks copying and pasting blocks of tree cells through the application's clipboard, with a
 * plain item model and a real tree view. Cells are separated by tabs and each row ends in a
 * newline; rows count in the order the expanded tree shows them, across its levels. A test selects
 * cells, queues the answers to the message boxes it expects, and then calls copied() or paste().
 * The outcome is read from the clipboard, the cells and the recorded boxes.
 */
#include "Storage/Attributes/CellClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QStandardItemModel>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;

// A tree of regions with two attribute columns, all rows expanded:
//   A (a1, a2) > A1 (x, y), A2 (empty, empty); B (b1, b2); C (c1, c2).
// The column-1 cell of A is not editable and shows no value, as a region that inherits none.
class CellClipboardTest : public testing::Test {
protected:
  CellClipboardTest() : model_(0, 3) {
    model_.setHorizontalHeaderLabels({"Name", "Grade", "Size"});
    auto* a = addRow(model_.invisibleRootItem(), {"A", "a1", "a2"});
    addRow(a, {"A1", "x", "y"});
    addRow(a, {"A2", "", ""});
    addRow(model_.invisibleRootItem(), {"B", "b1", "b2"});
    addRow(model_.invisibleRootItem(), {"C", "c1", "c2"});
    view_.setModel(&model_);
    view_.expandAll();
    view_.setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  // Returns the item in column 0, since child rows hang below that one. The name cell is made
  // read-only. appendRow() hands the items over to the model, which deletes them.
  static QStandardItem* addRow(QStandardItem* parent, const QStringList& texts) {
    QList<QStandardItem*> row;
    for (const QString& text : texts) row << new QStandardItem(text);
    row.first()->setEditable(false);
    parent->appendRow(row);
    return row.first();
  }
  // The cell of the row named by the path of rows under the top level.
  QModelIndex cell(const std::vector<int>& rows, int column) const {
    QModelIndex parent;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) parent = model_.index(rows[i], 0, parent);
    return model_.index(rows.back(), column, parent);
  }
  void select(const std::vector<QModelIndex>& cells) {
    // Without this the cells of an earlier selection in the same test would stay selected.
    view_.selectionModel()->clearSelection();
    for (const QModelIndex& c : cells) view_.selectionModel()->select(c, QItemSelectionModel::Select);
  }
  // Returns whatever the clipboard holds afterwards, so a refused copy gives back the text that
  // was there before.
  std::string copied() {
    CellClipboard(&view_).copy(Qt::DisplayRole);
    return QApplication::clipboard()->text().toStdString();
  }
  void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    CellClipboard(&view_).paste(Qt::DisplayRole, Qt::EditRole);
  }
  // A standard item keeps one value for the display and edit roles, so this also reads what was
  // pasted under the edit role.
  QString text(const std::vector<int>& rows, int column) const { return cell(rows, column).data().toString(); }

  QStandardItemModel model_;
  QTreeView view_;
  tavri::test::ScriptedPrompts prompts_;
};

TEST_F(CellClipboardTest, CopiesABlockAsTabbedLinesInTreeOrder) {
  QApplication::clipboard()->setText("before");
  select({cell({0, 0}, 1), cell({0, 0}, 2), cell({0, 1}, 1), cell({0, 1}, 2)});
  // Empty cells keep their place: the row of A2 becomes a lone tab and a newline.
  EXPECT_EQ(copied(), "x\ty\n\t\n");
  // A region with its expanded sub-regions, and the name column.
  select({cell({0}, 0), cell({0}, 1), cell({0, 0}, 0), cell({0, 0}, 1), cell({0, 1}, 0), cell({0, 1}, 1)});
  EXPECT_EQ(copied(), "A\ta1\nA1\tx\nA2\t\n");
  EXPECT_TRUE(prompts_.boxes().empty());
}

// The test selects each listed column in each listed row. With no rows nothing is selected, which
// must be refused like a gap.
struct CellClipboardGapCase {
  const char* name;
  std::vector<std::vector<int>> rows;
  std::vector<int> columns;
};

class CellClipboardGaps : public CellClipboardTest, public testing::WithParamInterface<CellClipboardGapCase> {};

TEST_P(CellClipboardGaps, RefusesToCopyCellsThatAreNotAdjacent) {
  // This text must survive, which shows that a refused copy leaves the clipboard alone.
  QApplication::clipboard()->setText("kept");
  std::vector<QModelIndex> cells;
  for (const auto& row : GetParam().rows) {
    for (const int column : GetParam().columns) cells.push_back(cell(row, column));
  }
  select(cells);
  prompts_.answer(QMessageBox::Ok);
  EXPECT_EQ(copied(), "kept");
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts_.boxes()[0].text, "Can only copy adjacent cells to clipboard.");
}

// Adjacent means next to each other in the expanded tree. Between A and C lie A1, A2 and B;
// between A1 and C lie A2 and B; columns 0 and 2 leave out column 1.
INSTANTIATE_TEST_SUITE_P(Blocks, CellClipboardGaps,
                         testing::Values(CellClipboardGapCase{"RowsWithAGap", {{0}, {2}}, {1}},
                                         CellClipboardGapCase{"ColumnsWithAGap", {{1}}, {0, 2}},
                                         CellClipboardGapCase{"NothingSelected", {}, {1}},
                                         CellClipboardGapCase{"ASubRegionAndARowBeyondItsNextOne", {{0, 0}, {2}}, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellClipboardTest, OneValueFillsTheWholeSelection) {
  select({cell({1}, 1), cell({1}, 2), cell({2}, 1), cell({2}, 2)});
  prompts_.answer(QMessageBox::Yes);
  // One value with its closing newline still counts as a single value and goes into all four
  // cells. They hold values already, so the question has to be answered with Yes.
  paste("z\n");
  EXPECT_EQ(text({1}, 1) + text({1}, 2) + text({2}, 1) + text({2}, 2), "zzzz");
}

TEST_F(CellClipboardTest, ABlockWidensFromOneCellDownTheTree) {
  select({cell({0, 0}, 1)});
  prompts_.answer(QMessageBox::Yes);
  // Three lines of two cells, pasted at A1, take the rows A1, A2 and B. The block crosses from the
  // sub-regions back to the top level, and the selection grows to its six cells.
  paste("p\tq\nr\ts\nt\tu\n");
  // The widened block holds values: the question comes.
  EXPECT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(text({0, 0}, 1) + text({0, 0}, 2), "pq");
  EXPECT_EQ(text({0, 1}, 1) + text({0, 1}, 2), "rs");
  EXPECT_EQ(text({1}, 1) + text({1}, 2), "tu");
  EXPECT_EQ(view_.selectionModel()->selectedIndexes().size(), 6);
}

TEST_F(CellClipboardTest, OneCellWithAValueIsReplacedWithoutAsking) {
  select({cell({0, 0}, 1)});
  // No answer is queued: a single value for a single cell replaces "x" without the question that a
  // larger block brings.
  paste("k");
  EXPECT_TRUE(prompts_.boxes().empty());
  EXPECT_EQ(text({0, 0}, 1), "k");
}

struct CellClipboardShapeCase {
  const char* name;
  std::vector<std::vector<int>> rows;
  std::vector<int> columns;
  const char* text;
};

class CellClipboardShapes : public CellClipboardTest, public testing::WithParamInterface<CellClipboardShapeCase> {};

TEST_P(CellClipboardShapes, RefusesAPasteOfAnotherShape) {
  std::vector<QModelIndex> cells;
  for (const auto& row : GetParam().rows) {
    for (const int column : GetParam().columns) cells.push_back(cell(row, column));
  }
  select(cells);
  prompts_.answer(QMessageBox::Ok);
  paste(GetParam().text);
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].text, "Number of selected cells does not match content from clipboard.");
  // Cells inside and near the target still have their old values, so nothing was written before
  // the refusal.
  EXPECT_EQ(text({2}, 1), "c1");
  EXPECT_EQ(text({1}, 1), "b1");
}

// C is the last row, so three lines find no room below it. In the second case both sides have six
// cells, but three rows of two are not two rows of three: the shape counts, not the number.
INSTANTIATE_TEST_SUITE_P(
    Texts, CellClipboardShapes,
    testing::Values(CellClipboardShapeCase{"ThreeLinesAtTheEndOfTheTree", {{2}}, {1}, "p\tq\nr\ts\nt\tu\n"},
                    CellClipboardShapeCase{"TwoLinesOfThreeIntoThreeRowsOfTwo", {{0, 1}, {1}, {2}}, {1, 2},
                                           "p\tq\tr\ns\tt\tu\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellClipboardTest, AsksBeforeOverwritingAndKeepsTheValuesOnNo) {
  // The cell of A2 is empty and that of B holds b1; one filled cell is enough for the question.
  // After No the empty cell isn't filled either.
  select({cell({0, 1}, 1), cell({1}, 1)});
  prompts_.answer(QMessageBox::No);
  paste("p\nq\n");
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Question");
  EXPECT_EQ(prompts_.boxes()[0].text,
            "Selected cells or their sub-items already contain values.\n\nDo you want to overwrite those values?");
  EXPECT_EQ(text({0, 1}, 1), "");
  EXPECT_EQ(text({1}, 1), "b1");
}

TEST_F(CellClipboardTest, DifferentValuesForARegionAndItsSubRegionAreListedAndNothingChanges) {
  model_.itemFromIndex(cell({0}, 1))->setEditable(true);
  model_.itemFromIndex(cell({0}, 1))->setText("");
  select({cell({0}, 1), cell({0, 0}, 1)});
  // Two boxes come in turn: Yes to overwriting the "x" of A1, then Ok to the list of what could
  // not be pasted.
  prompts_.answer(QMessageBox::Yes);
  prompts_.answer(QMessageBox::Ok);
  paste("<b>v\nw&\n");
  ASSERT_EQ(prompts_.boxes().size(), 2u);
  // The list is HTML, so the & of the value appears escaped. The value meant for A is not written
  // either, although the message names A1 alone.
  EXPECT_EQ(prompts_.boxes()[1].text,
            "Could not paste content in the following cells:<br><ul><li><li>Value w&amp; to attribute \"Grade\" of "
            "region \"A1\"</li></li></ul>");
  EXPECT_EQ(text({0}, 1), "");
  EXPECT_EQ(text({0, 0}, 1), "x");
}

TEST_F(CellClipboardTest, TheSameValueForARegionAndItsSubRegionIsWrittenOnce) {
  model_.itemFromIndex(cell({0}, 1))->setEditable(true);
  model_.itemFromIndex(cell({0}, 1))->setText("");
  // With both cells empty there is nothing to overwrite, so no question comes and no answer is
  // queued.
  model_.itemFromIndex(cell({0, 0}, 1))->setText("");
  select({cell({0}, 1), cell({0, 0}, 1)});
  paste("v\nv\n");
  EXPECT_TRUE(prompts_.boxes().empty());
  EXPECT_EQ(text({0}, 1), "v");
  // The sub-region takes the value from its region.
  EXPECT_EQ(text({0, 0}, 1), "");
}

TEST_F(CellClipboardTest, ACarriageReturnStaysInTheLastCellOfItsLine) {
  select({cell({1}, 1), cell({1}, 2)});
  prompts_.answer(QMessageBox::Yes);
  // Lines end at the newline alone, so the carriage return before it becomes part of the second
  // cell.
  paste("p\tq\r\n");
  EXPECT_EQ(text({1}, 1), "p");
  EXPECT_EQ(text({1}, 2), "q\r");
}

}  // namespace
