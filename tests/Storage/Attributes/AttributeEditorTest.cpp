/*
 * Tests the attribute editor and the dialog for a new attribute by working their widgets as a user
 * would. The editor reads and changes attributes through a ViewAttributeSync, which must get its
 * storage before the editor is built; results are then checked in the table, the sync and the
 * stored attribute. Message boxes and colour dialogs are answered by scripted prompts, queued
 * before the click that opens them.
 */
#include "Storage/Attributes/AttributeEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Storage/Attributes/CreateAttributeDialog.h"
#include "Storage/Attributes/GlobalAttribute.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/ObjectName.h"
#include "tests/Storage/Attributes/AttributeTestProject.h"
#include "tests/Storage/Attributes/SyncedTreeView.h"
#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;

// Finds a child widget by type and object name. It throws when there is none, so a renamed widget
// fails the test with its name instead of crashing on a null pointer.
template <typename Widget>
Widget& attributeEditorChild(QWidget& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(name);
  if (!widget) throw std::runtime_error(std::string("no child ") + name);
  return *widget;
}

class AttributeEditorTest : public tavri::test::AttributeTestProject {
protected:
  AttributeEditorTest() {
    registerGlobalAttributeType();
    sync_.addView(&tree_.view, ByFlag, ByFlag);
  }

  QTableView& table(AttributeEditor& editor) { return attributeEditorChild<QTableView>(editor, "tableView"); }
  void selectRow(AttributeEditor& editor, int row) { table(editor).selectRow(row); }
  // A point inside the colour swatch of the row's name cell, in viewport coordinates.
  static QPoint swatchPoint(QTableView& view, int row) {
    // The point lies 9 pixels right of and 15 below the cell's top left corner. It follows the
    // cell's current place, so the view must be laid out first, which is why the tests show the
    // editor.
    return view.visualRect(view.model()->index(row, 0)).topLeft() + QPoint(3 + 6, 9 + 6);
  }

  // Declared before the sync, which holds a pointer to its view, so that the view is destroyed
  // later.
  tavri::test::SyncedTreeView tree_;
  ViewAttributeSync sync_;
};

// Uses an empty project instead of the fixture's, so the rows and names come only from the two
// clicks.
TEST_F(AttributeEditorTest, AddingTwiceGivesNumberedBlueTextAttributesNamedInPlace) {
  tavri::test::TempDir dir;
  sync_.setStorage(tavri::test::buildProject(dir.file("empty.tvl"), {100}, {{1}}));
  AttributeEditor editor(&sync_, nullptr);
  editor.show();
  auto& view = table(editor);
  for (int k = 0; k < 2; ++k) {
    attributeEditorChild<QToolButton>(editor, "addAttributeButton").click();
    ASSERT_EQ(view.model()->rowCount(), k + 1);
    EXPECT_EQ(view.currentIndex(), view.model()->index(k, 0));
    // The new row's name is open for editing at once, as a line edit placed on the cell; column 3
    // holds the type box.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(view.indexWidget(view.model()->index(k, 0))));
    // The name typed before was committed and its editor closed.
    if (k > 0) {
      EXPECT_FALSE(view.indexWidget(view.model()->index(k - 1, 0)));
    }
    EXPECT_TRUE(qobject_cast<QComboBox*>(view.indexWidget(view.model()->index(k, 3))));
  }
  ASSERT_EQ(sync_.attributeCount(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto attribute = sync_.attributeAtVisual(static_cast<int>(i)).getAttribute();
    // The first name is taken by the time of the second click, so the second attribute gets a
    // number.
    EXPECT_EQ(attribute->getName().toString(), i == 0 ? "New Attribute" : "New Attribute 2");
    EXPECT_EQ(attribute->getColor(), "#0000FF");
    EXPECT_EQ(attribute->getValueType(), tavri::ms::AttributeRegionValueType::STRING);
  }
}

TEST_F(AttributeEditorTest, DeletesOnlyDeletableAttributesAfterAsking) {
  const auto marked = addAttribute("<b>&");
  sync_.setStorage(storage_);
  AttributeEditor editor(&sync_, nullptr);
  editor.show();
  auto& deleteButton = attributeEditorChild<QToolButton>(editor, "deleteAttributeButton");
  EXPECT_FALSE(deleteButton.isEnabled());
  // Date is one of the four attributes the project already has and cannot be deleted. Row 4 is the
  // one added above.
  selectRow(editor, 0);  // Date
  EXPECT_FALSE(deleteButton.isEnabled());
  selectRow(editor, 4);
  EXPECT_TRUE(deleteButton.isEnabled());
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::No);
  deleteButton.click();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Delete attribute?");
  // No is the default button, so pressing Enter by habit keeps the attribute.
  EXPECT_EQ(prompts.boxes()[0].defaultButton, QMessageBox::No);
  // The name is shown as it is, not read as markup.
  EXPECT_EQ(prompts.boxes()[0].text, "Delete attribute \"<b>&lt;b&gt;&amp;</b>\"?");
  EXPECT_TRUE(marked->exists());
  prompts.answer(QMessageBox::Yes);
  // The row is not selected again: the selection must survive the refused deletion for this click
  // to work.
  deleteButton.click();
  EXPECT_FALSE(marked->exists());
  // The editor's table and the sync must agree that only the four original attributes are left.
  EXPECT_EQ(table(editor).model()->rowCount(), 4);
  EXPECT_EQ(sync_.attributeCount(), 4u);
}

TEST_F(AttributeEditorTest, AClickOnTheSwatchChoosesTheColourAndOnTheTextNot) {
  grade_->setColor("#00ff00");
  sync_.setStorage(storage_);
  AttributeEditor editor(&sync_, nullptr);
  editor.show();
  auto& view = table(editor);
  tavri::test::ScriptedPrompts prompts;
  QColor opened;
  // Queued before both clicks, so a dialog opened wrongly by the first one would show up in the
  // list of prompts. The second argument receives the colour the dialog starts with.
  prompts.answerColor(QColor(255, 0, 0), &opened);
  // 40 pixels to the right of the swatch the click lands on the name, which must not open the
  // colour dialog.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, swatchPoint(view, 1) + QPoint(40, 0));
  EXPECT_TRUE(prompts.asked().empty());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, swatchPoint(view, 1));
  EXPECT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(opened, QColor(0, 255, 0));
  EXPECT_EQ(grade_->getColor(), "#ff0000");
}

TEST_F(AttributeEditorTest, AfterADropTheTypeBoxesShowTheRowsNewTypes) {
  sync_.setStorage(storage_);
  AttributeEditor editor(&sync_, nullptr);
  editor.show();
  auto& view = table(editor);
  QMimeData data;
  // The payload is the number of the dragged row, here Date in row 0.
  data.setData("application/tavri-lab-attribute-list-model", "0");
  // Row -1 with no parent is how Qt reports a drop on no particular row. The model then moves the
  // row to the end, so Date goes from 0 to 3.
  ASSERT_TRUE(view.model()->dropMimeData(&data, Qt::MoveAction, -1, 0, QModelIndex()));
  QStringList types;
  for (int row = 0; row < view.model()->rowCount(); ++row) {
    // Reads the boxes rather than the model: they are widgets set on the cells, and Qt does not
    // refresh their content when the model changes.
    types << qobject_cast<QComboBox*>(view.indexWidget(view.model()->index(row, 3)))->currentText();
  }
  EXPECT_EQ(types, QStringList({"Text", "Number", "true / false", "Date"}));
  // Date's type cannot be changed: its box is disabled.
  EXPECT_FALSE(view.indexWidget(view.model()->index(3, 3))->isEnabled());
  const QImage picture = editor.grab().toImage();
  // Saving an image does not create missing directories, so the path is made first. The picture is
  // only written, not compared with another.
  ASSERT_TRUE(QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR));
  EXPECT_TRUE(picture.save(QDir(TAVRI_STORAGE_TEST_OUTPUT_DIR).filePath("attribute_settings.png")));
}

TEST(CreateAttributeDialogTest, StartsWithTextBlueAndAColumnAndTakesTheAnswers) {
  CreateAttributeDialog dialog(nullptr);
  auto& type = attributeEditorChild<QComboBox>(dialog, "typeComboBox");
  auto& create = attributeEditorChild<QPushButton>(dialog, "createButton");
  EXPECT_EQ(dialog.windowTitle(), "Create new attribute");
  EXPECT_EQ(type.currentText(), "Text");
  EXPECT_EQ(dialog.getColor(), QColor(0, 0, 255));
  EXPECT_TRUE(dialog.isShowColumnChecked());
  EXPECT_FALSE(dialog.isUseAsRegionChecked());
  EXPECT_FALSE(create.isEnabled());
  QTest::keyClicks(&attributeEditorChild<QLineEdit>(dialog, "nameLineEdit"), "   ");
  // A name of spaces alone does not count as a name.
  EXPECT_FALSE(create.isEnabled());
  QTest::keyClicks(&attributeEditorChild<QLineEdit>(dialog, "nameLineEdit"), "Stage ");
  EXPECT_TRUE(create.isEnabled());
  tavri::test::chooseInComboBox(&type, "true / false");
  tavri::test::ScriptedPrompts prompts;
  // An invalid colour is what Qt's colour dialog returns on cancel; the dialog must then keep its
  // blue.
  prompts.answerColor(QColor());
  attributeEditorChild<QPushButton>(dialog, "colorButton").click();
  EXPECT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(dialog.getColor(), QColor(0, 0, 255));
  prompts.answerColor(QColor(10, 20, 30));
  attributeEditorChild<QPushButton>(dialog, "colorButton").click();
  attributeEditorChild<QCheckBox>(dialog, "regionCheckBox").click();
  create.click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The typed keys add up to the three spaces and "Stage "; the name comes back untrimmed, so
  // trimming is left to the caller.
  EXPECT_EQ(dialog.getName(), "   Stage ");
  EXPECT_EQ(dialog.getType(), 2);
  EXPECT_EQ(dialog.getColor(), QColor(10, 20, 30));
  EXPECT_TRUE(dialog.isUseAsRegionChecked());
}

}  // namespace
