/*
 * Checks the dialog that edits one stored object: its name, comments, tags, colour and meta keys.
 * Each test opens it on an object of the fixture's storage, changes child widgets found by name
 * and calls accept or reject directly. Accept validates the name, then writes; if either step
 * fails, a message box appears and the dialog stays open. The boxes need an answer queued before
 * accept is called.
 */
#include "Storage/EditStorageObjectDialog.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/Storage/StoredObjectsFixture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class EditStorageObjectDialogTest : public tavri::test::StoredObjectsFixture {
protected:
  template <typename Widget>
  static Widget& child(EditStorageObjectDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    // An EXPECT, because the ASSERT macros return void and cannot stand in a function that returns
    // a reference.
    EXPECT_TRUE(widget) << name;
    return *widget;
  }
  /// The index of the row with that text below the parent in the dialog's tree.
  static QModelIndex row(const QAbstractItemModel& model, const std::string& text, const QModelIndex& parent = {}) {
    // Looks at direct children only. An invalid index means not found, but as a parent it stands
    // for the top level, so nested calls rely on the outer row being there.
    for (int r = 0; r < model.rowCount(parent); ++r) {
      if (model.index(r, 0, parent).data().toString().toStdString() == text) return model.index(r, 0, parent);
    }
    return QModelIndex();
  }
  static std::vector<std::string> rows(const QAbstractItemModel& model, const QModelIndex& parent) {
    std::vector<std::string> texts;
    for (int r = 0; r < model.rowCount(parent); ++r) texts.push_back(model.index(r, 0, parent).data().toString().toStdString());
    return texts;
  }
};

TEST_F(EditStorageObjectDialogTest, RefusesBlankAndTakenNamesAndKeepsTheDialogOpen) {
  // A name full of markup characters shows whether the message escapes it before putting it into
  // rich text.
  storage_->addAttributeRegion(tavri::ms::ObjectName("<b>&"), 0);
  const auto grade = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  EditStorageObjectDialog dialog(grade, nullptr);
  dialog.show();
  tavri::test::ScriptedPrompts prompts;
  // One answer for each of the two refused attempts.
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  child<QLineEdit>(dialog, "nameLineEdit").setText("   ");
  dialog.accept();
  // Differs from the other attribute's name only in case, which is enough to count as taken.
  child<QLineEdit>(dialog, "nameLineEdit").setText("<B>&");
  dialog.accept();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Please provide a non-empty name.");
  EXPECT_EQ(prompts.boxes()[1].title, "Warning");
  EXPECT_EQ(prompts.boxes()[1].text,
            "The provided name <i>&lt;B&gt;&amp;</i> is either invalid or already used.");
  // Neither refusal closed the dialog, and the object still has its old name.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(grade->getName().toString(), "Grade");
  EXPECT_TRUE(dialog.isValidName("grade")) << "its own name in another case";
}

TEST_F(EditStorageObjectDialogTest, AddsNumberedUserKeysAndRemovesOnlyTopLevelUserKeys) {
  const auto range = addMzRange("Peaks");
  range->setMetaValue("Tool/Name", "Import");
  {
    StorageDictionary dictionary(storage_);
    dictionary.addTag("Spare");
    // Spare has id 0, so Tumour gets 1. The editor below has to show the tag's name, while the
    // object stores the id.
    dictionary.setTags(*range, {dictionary.addTag("Tumour").getId()});
    dictionary.save();
  }
  EditStorageObjectDialog dialog(range, nullptr);
  EXPECT_EQ(child<QWidget>(dialog, "tagEditor").findChild<QLineEdit*>()->text(), "Tumour");
  auto& tree = child<QTreeView>(dialog, "treeView");
  auto& plus = child<QToolButton>(dialog, "addKeyButton");
  auto& minus = child<QToolButton>(dialog, "removeKeyButton");
  for (int press = 0; press < 3; ++press) plus.click();
  const auto& model = *tree.model();
  const QModelIndex user = row(model, "User");
  EXPECT_THAT(rows(model, user), ElementsAre("New Key 0", "New Key 1", "New Key 2"));
  EXPECT_EQ(model.index(1, 1, user).data().toString(), "New Value");

  // A key outside the User group cannot be removed, so the button is off.
  tree.setCurrentIndex(row(model, "Name", row(model, "Tool")));
  EXPECT_FALSE(minus.isEnabled());
  // Selects two whole rows of user keys; removing works on a single one.
  tree.selectionModel()->select(QItemSelection(model.index(0, 0, user), model.index(1, 1, user)),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_FALSE(minus.isEnabled()) << "two rows";
  tree.setCurrentIndex(row(model, "New Key 1", user));
  EXPECT_TRUE(minus.isEnabled());
  minus.click();
  // The User row is looked up again, because a plain model index must not be relied on after rows
  // have changed.
  EXPECT_THAT(rows(model, row(model, "User")), ElementsAre("New Key 0", "New Key 2"));
  // The lowest free number is used: 1 was just removed, so the key returns between 0 and 2.
  plus.click();
  EXPECT_THAT(rows(model, row(model, "User")), ElementsAre("New Key 0", "New Key 1", "New Key 2"));

  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Rows below User are written under the prefix User/. The Tool/Name key, which the dialog showed
  // too, comes through unchanged.
  EXPECT_EQ(range->getMetaValue("User/New Key 2"), "New Value");
  EXPECT_EQ(range->getMetaValue("Tool/Name"), "Import");
  EXPECT_EQ(range->getMetaValue("Tags"), "1");
  EXPECT_FALSE(range->hasMetaValue("Color")) << "only regions get a colour";
}

TEST_F(EditStorageObjectDialogTest, OkWritesNameCommentsAndTheRegionsColourCancelWritesNothing) {
  const auto tumour = get<tavri::ms::AbstractRegion>("r7x1y2z9w5");
  tumour->setColor("#ff0000");
  tumour->setMetaValue("Comments", "kept");
  {
    EditStorageObjectDialog cancelled(tumour, nullptr);
    child<QLineEdit>(cancelled, "nameLineEdit").setText("Other");
    child<QPlainTextEdit>(cancelled, "commentsTextEdit").setPlainText("changed");
    // The new key lives in the dialog's tree until accept, so rejecting leaves no trace of it on
    // the region.
    child<QToolButton>(cancelled, "addKeyButton").click();
    cancelled.reject();
  }
  EXPECT_EQ(tumour->getName().toString(), "tumour");
  EXPECT_EQ(tumour->getMetaValue("Comments"), "kept");
  EXPECT_FALSE(tumour->hasMetaValue("User/New Key 0"));

  EditStorageObjectDialog dialog(tumour, nullptr);
  // Shown first, since a child of a hidden dialog is never visible and the check of the tag label
  // would prove nothing.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(child<QLabel>(dialog, "tagLabel").isVisible()) << "regions carry no tags here";
  auto& colour = child<QToolButton>(dialog, "storageColor");
  EXPECT_TRUE(colour.isEnabled());
  const QImage button = colour.grab().toImage();
  // The middle pixel avoids the button's frame.
  EXPECT_EQ(button.pixelColor(button.width() / 2, button.height() / 2), QColor(255, 0, 0));
  const QImage picture = dialog.grab().toImage();
  QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(picture.save(QString(TAVRI_STORAGE_TEST_OUTPUT_DIR) + "/EditStorageObjectDialog.png"));

  // Changed elsewhere meanwhile: OK writes the colour the dialog was opened with.
  tumour->setColor("#00ff00");
  // The spaces around the name are cut off. What remains differs from the old name only in case,
  // which the object may take for itself.
  child<QLineEdit>(dialog, "nameLineEdit").setText("  Tumour  ");
  child<QPlainTextEdit>(dialog, "commentsTextEdit").setPlainText("");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(tumour->getName().toString(), "Tumour");
  EXPECT_EQ(tumour->getColor(), "#ff0000");
  EXPECT_EQ(tumour->getMetaValue("Comments"), "kept") << "an empty comment is not written";
}

TEST_F(EditStorageObjectDialogTest, AFailedWriteIsShownAndKeepsTheDialogOpen) {
  const auto range = addMzRange("Peaks");
  EditStorageObjectDialog dialog(range, nullptr);
  dialog.show();
  // The dialog still holds the object, but the storage no longer has it. The name is valid, so
  // accept gets as far as writing and fails there.
  storage_->removeObject(*range);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  child<QLineEdit>(dialog, "nameLineEdit").setText("Renamed");
  dialog.accept();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  // Only the start is compared; the cause of the failure follows it.
  EXPECT_THAT(prompts.boxes()[0].text.toStdString(), testing::StartsWith("The changes could not be saved: "));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace
