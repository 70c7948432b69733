/*
 * Drives the attribute editor through its own widgets and checks the result in the storage. The
 * fixture first gives the synchroniser the project, then builds the editor on both and picks out
 * its tree view. Tests select cells, then type, press keys or click buttons found by object name,
 * with the clipboard as input or output. Message boxes and the create dialog open inside those
 * clicks, so their scripted answers are queued beforehand.
 */
#include "Storage/Attributes/RegionAttributeEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <boost/signals2/connection.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>

#include "Storage/Attributes/CreateAttributeDialog.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tests/Storage/Attributes/AttributeTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

class RegionAttributeEditorTest : public tavri::test::AttributeTestProject {
protected:
  RegionAttributeEditorTest() {
    tumour_->setColor("#ff0000");
    sync_.setStorage(storage_);
    // Needs the storage set first, as the attributes come from it. Visual positions count from 0
    // and leave out the name column: Grade goes from 1 to 0, ahead of Date.
    sync_.moveVisual(1, 0);  // Grade, Date, Size, Reviewed
    editor_ = std::make_unique<RegionAttributeEditor>(storage_, &sync_, tavri::ms::AbstractRegionPtrList{tumour_}, nullptr);
    view_ = editor_->findChild<QTreeView*>("treeView");
    editor_->show();
  }
  // The view's cell of the region row with that name and the attribute's column.
  QModelIndex cell(const std::string& region, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
    // A null attribute stands for the region's name cell in column 0.
    const QModelIndex row = find(QString::fromStdString(region), QModelIndex());
    if (!attribute) return row;
    // Columns are matched by header text, so attribute names must be distinct. Column 0 holds the
    // region names and is skipped; with no match the index is invalid.
    for (int column = 1; column < view_->model()->columnCount(); ++column) {
      if (view_->model()->headerData(column, Qt::Horizontal).toString().toStdString() ==
          attribute->getName().toString()) {
        return row.sibling(row.row(), column);
      }
    }
    return QModelIndex();
  }
  // Searches depth first, a row before its children, and returns the first match. It walks the
  // model, so collapsed rows are found too; an invalid index means no such row.
  QModelIndex find(const QString& name, const QModelIndex& parent) {
    for (int r = 0; r < view_->model()->rowCount(parent); ++r) {
      const QModelIndex row = view_->model()->index(r, 0, parent);
      if (row.data().toString() == name) return row;
      const QModelIndex below = find(name, row);
      if (below.isValid()) return below;
    }
    return QModelIndex();
  }
  // Takes at least one cell, since the first becomes the current one. The cells may lie in
  // different rows and columns.
  void select(const std::vector<QModelIndex>& cells) {
    view_->selectionModel()->clearSelection();
    for (const QModelIndex& c : cells) view_->selectionModel()->select(c, QItemSelectionModel::Select);
    // NoUpdate sets the current cell without touching the selection just built.
    view_->selectionModel()->setCurrentIndex(cells.front(), QItemSelectionModel::NoUpdate);
  }
  // Gives an empty string when the region has no value of the attribute, which is how a cleared
  // value shows.
  std::string valueOf(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute,
                      const std::shared_ptr<tavri::ms::Region>& region) {
    const auto value = attribute->getValueOfRegion(*region, false);
    return value ? value->getName().toString() : "";
  }

  tavri::test::ScriptedPrompts prompts_;
  // Declared before the editor, which is given its address, so that it is destroyed after the
  // editor.
  ViewAttributeSync sync_;
  std::unique_ptr<RegionAttributeEditor> editor_;
  QTreeView* view_ = nullptr;
};

TEST_F(RegionAttributeEditorTest, AValueTypedIntoOneOfThreeSelectedCellsFillsAll) {
  select({cell("Stroma", size_), cell("Tissue", size_), cell("Tumour", size_)});
  // One cell is written; the other two follow because they are selected in the same view. Core
  // lies inside Tumour but is not selected, so it keeps its 12.
  view_->model()->setData(cell("Stroma", size_), "7", Qt::EditRole);
  EXPECT_EQ(valueOf(size_, stroma_), "7");
  EXPECT_EQ(valueOf(size_, tissue_), "7");
  EXPECT_EQ(valueOf(size_, tumour_), "7");
  EXPECT_EQ(valueOf(size_, core_), "12");
}

TEST_F(RegionAttributeEditorTest, DeleteClearsTheSelectedValuesButNoName) {
  // With a name cell in the selection, Delete leaves the selected size alone as well: it is still
  // 12.
  select({cell("Core", nullptr), cell("Core", size_)});
  QTest::keyClick(view_, Qt::Key_Delete);
  EXPECT_EQ(cell("Core", nullptr).data().toString(), "Core");
  EXPECT_EQ(valueOf(size_, core_), "12");
  // Now the selection holds value cells alone, in different rows and columns, and Backspace clears
  // both.
  select({cell("Core", size_), cell("Tissue", reviewed_)});
  QTest::keyClick(view_, Qt::Key_Backspace);
  EXPECT_EQ(valueOf(size_, core_), "");
  EXPECT_EQ(valueOf(reviewed_, tissue_), "");
}

TEST_F(RegionAttributeEditorTest, CopiesABlockWithTheRegionsPathNames) {
  select({cell("Tumour", nullptr), cell("Tumour", grade_), cell("Core", nullptr), cell("Core", grade_)});
  // Each region gives one line ending in a newline, with tabs between its cells. The name cell is
  // written as the whole path from Root.
  editor_->findChild<QToolButton*>("copy")->click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Root/Tissue/Tumour\tI\nRoot/Tissue/Tumour/Core\tI\n");
  EXPECT_TRUE(prompts_.boxes().empty());
}

TEST_F(RegionAttributeEditorTest, APasteOfDifferentValuesForARegionAndItsSubRegionListsTheConflict) {
  select({cell("Tumour", grade_), cell("Core", grade_)});
  QApplication::clipboard()->setText("I\nII\n");
  // The answers are used in the order the boxes open: Yes to the question, then Ok to the list of
  // conflicts.
  prompts_.answer(QMessageBox::Yes);
  prompts_.answer(QMessageBox::Ok);
  editor_->findChild<QToolButton*>("paste")->click();
  ASSERT_FALSE(prompts_.boxes().empty());
  EXPECT_THAT(prompts_.boxes().back().text.toStdString(),
              testing::HasSubstr("<li>Value II to attribute \"Grade\" of region \"Root/Tissue/Tumour/Core\"</li>"));
  EXPECT_EQ(valueOf(grade_, tumour_), "I");
}

TEST_F(RegionAttributeEditorTest, APasteReachesTheProjectsObserversAsOneChange) {
  // Stroma and Tumour are neighbours; Tumour's value replaces Stroma's after the question.
  view_->model()->setData(cell("Stroma", size_), "5", Qt::EditRole);
  select({cell("Stroma", size_), cell("Tumour", size_)});
  // Stroma gets 2 and Tumour 3. Neither region contains the other, so different values are no
  // conflict here.
  QApplication::clipboard()->setText("2\n3\n");
  prompts_.answer(QMessageBox::Yes);
  int perObject = 0;
  int global = 0;
  // Connected after the setup, so the 5 written above is not counted.
  auto added = storage_->objectAdded.connect([&](const std::string&, const std::string&) { ++perObject; });
  auto removed = storage_->objectRemoved.connect([&](const std::string&, const std::string&) { ++perObject; });
  auto whole = storage_->globalChange.connect([&] { ++global; });
  editor_->findChild<QToolButton*>("paste")->click();
  // The slots refer to local counters, so they are cut off before those go out of scope; the
  // storage lives on in the fixture.
  added.disconnect();
  removed.disconnect();
  whole.disconnect();
  EXPECT_EQ(valueOf(size_, stroma_), "2");
  EXPECT_EQ(valueOf(size_, tumour_), "3");
  EXPECT_EQ(valueOf(size_, core_), "12");
  EXPECT_EQ(cell("Stroma", size_).data().toString(), "2");
  EXPECT_EQ(cell("Tumour", size_).data().toString(), "3");
  // The replaced value went with its only region.
  for (const auto& value : size_->getValues()) EXPECT_NE(value->getName().toString(), "5");
  // The paste adds values and drops 5, yet observers get a single global change in place of a
  // signal for each object.
  EXPECT_EQ(perObject, 0);
  EXPECT_EQ(global, 1);
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Question");
}

TEST_F(RegionAttributeEditorTest, ANewAttributeWithATakenNameIsNumbered) {
  // The callback plays the user while the dialog is open, so it is queued before the click that
  // opens it.
  prompts_.answerDialog<CreateAttributeDialog>([](CreateAttributeDialog& dialog) {
    QTest::keyClicks(dialog.findChild<QLineEdit*>("nameLineEdit"), "Grade");
    auto* type = dialog.findChild<QComboBox*>("typeComboBox");
    type->setCurrentIndex(type->findText("Number"));
    dialog.findChild<QPushButton*>("createButton")->click();
  });
  editor_->findChild<QToolButton*>("addAttributeButton")->click();
  // The project already has a Grade, so the typed name gets the next number.
  const auto created = tavri::ms::AttributeRegion::findByName(storage_, "Grade 2");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->getValueType(), tavri::ms::AttributeRegionValueType::NUMBER);
  EXPECT_EQ(created->getColor(), "#0000ff");
  EXPECT_TRUE(cell("Tissue", created).isValid());
}

TEST_F(RegionAttributeEditorTest, AnAttributeTheProjectCannotTakeIsReportedAndNothingIsMade) {
  sync_.clear();  // as after the project was closed
  prompts_.answerDialog<CreateAttributeDialog>([](CreateAttributeDialog& dialog) {
    QTest::keyClicks(dialog.findChild<QLineEdit*>("nameLineEdit"), "Stage");
    dialog.findChild<QPushButton*>("createButton")->click();
  });
  prompts_.answer(QMessageBox::Ok);
  editor_->findChild<QToolButton*>("addAttributeButton")->click();
  // The message carries the text that the synchroniser's createAttribute throws when it has no
  // storage. The fixture's own storage is still open, so the lookup below can show that no Stage
  // was made.
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Error");
  EXPECT_THAT(prompts_.boxes()[0].text.toStdString(), testing::HasSubstr("Object storage is null."));
  EXPECT_FALSE(tavri::ms::AttributeRegion::findByName(storage_, "Stage"));
}

TEST_F(RegionAttributeEditorTest, ShowsTheGivenRegionsBoldAndRegionsInTheirColour) {
  EXPECT_TRUE(cell("Tumour", nullptr).data(Qt::FontRole).value<QFont>().bold());
  // Core lies in the bold Tumour but was not given to the editor, so bold does not pass to
  // sub-regions.
  EXPECT_FALSE(cell("Core", nullptr).data(Qt::FontRole).value<QFont>().bold());
  const QImage icon = cell("Tumour", nullptr).data(Qt::DecorationRole).value<QPixmap>().toImage();
  ASSERT_EQ(icon.size(), QSize(12, 12));
  // The middle of the 12 by 12 icon, away from its edges, shows the #ff0000 set in the fixture.
  EXPECT_EQ(icon.pixelColor(6, 6), QColor(255, 0, 0));
  // QPixmap does not create directories, so the path must exist before the picture is saved.
  ASSERT_TRUE(QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR));
  EXPECT_TRUE(editor_->grab().save(QDir(TAVRI_STORAGE_TEST_OUTPUT_DIR).filePath("attribute_editor.png")));
}

}  // namespace
