/*
 * Drives the dialog that names and describes a stored object in both its forms: built on a
 * storage, and built on a root region whose tree is offered for choosing a parent. Tests either
 * call accept() directly or play the user inside a modal run, with ScriptedPrompts answering and
 * recording the message boxes. An answer has to be queued before the step that opens the box,
 * because that step blocks until the box closes. Widgets are looked up by object name, so renaming
 * one in the dialog breaks these tests at run time, not at compile time. Visibility checks need
 * the dialog shown first, since a child of a hidden window counts as invisible.
 */
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <string>

#include "Tagging/TagLineEdit.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/Storage/Attributes/AttributeTestProject.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/Storage/StoredObjectsFixture.h"
#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

class SaveStorageObjectDialogTest : public tavri::test::StoredObjectsFixture {
protected:
  // Fails with the missing name instead of dereferencing null. findChild returns null for a wrong
  // object name and also for a right name on another widget type. The returned widget belongs to
  // the dialog, so the reference must not outlive it.
  template <typename Widget>
  static Widget& child(SaveStorageObjectDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no child ") + name);
    return *widget;
  }
};

// The name becomes the suffix of the generated test name, so it must be unique in the suite and
// hold only letters, digits and underscores.
struct SaveDialogNameCase {
  const char* name;
  const char* typed;
  const char* warning;  // "" when the dialog closes
};

class SaveStorageObjectDialogNames : public SaveStorageObjectDialogTest,
                                     public testing::WithParamInterface<SaveDialogNameCase> {};

// One body covers both outcomes: a warning text in the case means that accept() must be refused,
// an empty one that it must close the dialog.
TEST_P(SaveStorageObjectDialogNames, RefusesEmptyAndBlankNamesAndStaysOpen) {
  SaveStorageObjectDialog dialog(storage_, nullptr);
  dialog.show();
  dialog.setName(GetParam().typed);
  tavri::test::ScriptedPrompts prompts;
  // Queued only where a box is expected, so the accepted case runs with no answer prepared.
  if (!std::string(GetParam().warning).empty()) prompts.answer(QMessageBox::Ok);
  dialog.accept();
  if (std::string(GetParam().warning).empty()) {
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    return;
  }
  // Stops the test here if no box was opened, because the next lines index the first one.
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text, GetParam().warning);
  EXPECT_TRUE(dialog.isVisible());
  // The refused text stays in the field exactly as typed, blanks included, so that the user can
  // correct it.
  EXPECT_EQ(dialog.getName(), GetParam().typed);
}

// Blank is told apart from empty: two spaces, a tab and a space give "Invalid name", while no text
// at all gives "Specify a name". Blanks around a real name, as in " Peaks ", are no reason to
// refuse it.
INSTANTIATE_TEST_SUITE_P(Names, SaveStorageObjectDialogNames,
                         testing::Values(SaveDialogNameCase{"Empty", "", "Specify a name"},
                                         SaveDialogNameCase{"Blanks", "  \t ", "Invalid name"},
                                         SaveDialogNameCase{"Untrimmed", " Peaks ", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveStorageObjectDialogTest, TheStorageFlavourAsksForNameCommentsAndTagsOnly) {
  SaveStorageObjectDialog dialog(storage_, nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Enter Name");
  EXPECT_FALSE(child<QTreeView>(dialog, "regionsTree").isVisible());
  EXPECT_FALSE(child<QPushButton>(dialog, "colorButton").isVisible());
  EXPECT_FALSE(child<QLabel>(dialog, "infoLabel").isVisible());
  EXPECT_TRUE(child<TagLineEdit>(dialog, "tagEditor").isVisible());
  // The label follows its text: hidden while there is none, shown once a text is set, hidden again
  // when the text is emptied.
  dialog.setInfoText("Enter a name for the m/z intervals");
  EXPECT_TRUE(child<QLabel>(dialog, "infoLabel").isVisible());
  dialog.setInfoText("");
  EXPECT_FALSE(child<QLabel>(dialog, "infoLabel").isVisible());
  // The colour has a default, red, even in this form, where the button to change it is hidden.
  EXPECT_EQ(dialog.getColor(), QColor(255, 0, 0));
}

TEST_F(SaveStorageObjectDialogTest, WritesOnlyTheTagsAndCommentsGiven) {
  {
    // The tags are saved before the dialog is built on the same storage, so they are already there
    // when its tag editor is set up.
    StorageDictionary dictionary(storage_);
    dictionary.addTag("Reviewed");
    dictionary.addTag("Draft");
    dictionary.save();
  }
  SaveStorageObjectDialog dialog(storage_, nullptr);
  const auto plain = addMzRange("Plain");
  // Saved while both editors are still empty: the keys must be absent, not present with empty
  // values.
  dialog.saveMetaInformation(plain);
  EXPECT_FALSE(plain->hasMetaValue("Comments"));
  EXPECT_FALSE(plain->hasMetaValue("Tags"));
  child<TagLineEdit>(dialog, "tagEditor").setSelectedTags({1});
  child<QPlainTextEdit>(dialog, "commentsTextEdit").setPlainText("checked twice");
  const auto noted = addMzRange("Noted");
  dialog.saveMetaInformation(noted);
  EXPECT_EQ(noted->getMetaValue("Comments"), "checked twice");
  // Tags are stored as ids in text form, so the selection {1} reads back as "1" and not as a tag
  // name.
  EXPECT_EQ(noted->getMetaValue("Tags"), "1");
}

TEST_F(SaveStorageObjectDialogTest, ACancelledColourDialogKeepsTheColour) {
  SaveStorageObjectDialog dialog(storage_, nullptr);
  tavri::test::ScriptedPrompts prompts;
  QColor opened;
  // An invalid QColor is what Qt's colour dialog returns on cancel, so this answer plays a
  // cancelled choice. The second argument receives the colour that the picker was opened with.
  prompts.answerColor(QColor(), &opened);
  child<QPushButton>(dialog, "colorButton").click();
  EXPECT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(opened, QColor(255, 0, 0));
  EXPECT_EQ(dialog.getColor(), QColor(255, 0, 0));
  // The same button with a valid answer does change the colour, which shows that the first click
  // was ignored because of the cancel and not because the button does nothing.
  prompts.answerColor(QColor(0, 128, 0));
  child<QPushButton>(dialog, "colorButton").click();
  EXPECT_EQ(dialog.getColor(), QColor(0, 128, 0));
}

// Shows the region form of the dialog over the project's root region. Members are built in the
// order of their declaration, so the prompts already exist when the constructor body shows the
// dialog. The tree belongs to the dialog and is only borrowed here.
class SaveRegionDialogTest : public tavri::test::AttributeTestProject {
protected:
  SaveRegionDialogTest() : dialog_(std::static_pointer_cast<tavri::ms::AbstractRegion>(root_), nullptr) {
    dialog_.show();
    tree_ = dialog_.findChild<QTreeView*>("regionsTree");
    tree_->expandAll();
  }
  QModelIndex row(const QString& name) const { return tavri::test::regionTreeRow(*tree_->model(), name); }

  SaveStorageObjectDialog dialog_;
  QTreeView* tree_ = nullptr;
  tavri::test::ScriptedPrompts prompts_;
};

TEST_F(SaveRegionDialogTest, AsksForTheParentRegionAndAColourButNoTags) {
  EXPECT_TRUE(tree_->isVisible());
  EXPECT_TRUE(dialog_.findChild<QPushButton*>("colorButton")->isVisible());
  EXPECT_TRUE(dialog_.findChild<QLabel*>("selectRegionlabel")->isVisible());
  EXPECT_FALSE(dialog_.findChild<TagLineEdit*>("tagEditor")->isVisible());
  dialog_.setName("Margin");
  // Without a current row (the only parent is chosen when the dialog opens) it asks for one.
  tree_->setCurrentIndex(QModelIndex());
  // A single answer for the first accept(). The second one, with Tumour chosen, must open no box,
  // which the unchanged count of 1 at the end confirms.
  prompts_.answer(QMessageBox::Ok);
  dialog_.accept();
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].text, "Select a Region");
  EXPECT_TRUE(dialog_.isVisible());
  tree_->setCurrentIndex(row("Tumour"));
  EXPECT_EQ(dialog_.getSelectedRegion()->getId(), tumour_->getId());
  dialog_.accept();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(prompts_.boxes().size(), 1u);
}

TEST_F(SaveRegionDialogTest, RequiredSpotsOfferOnlyTheRegionsHoldingAllOfThem) {
  dialog_.setRequiredSpots({});
  // An empty set of spots restricts nothing, so the whole tree is on offer.
  EXPECT_EQ(tavri::test::regionTreeOfferedRows(*tree_->model()), QStringList({"Root", "Tissue", "Stroma", "Tumour", "Core"}));
  // Spots 1 and 2 lie in Tumour, not in Core (0) nor in Stroma (3, 4).
  dialog_.setRequiredSpots({2, 1});
  tree_->expandAll();
  // Root and Tissue stay on offer beside Tumour because they hold its spots too. Stroma and Core
  // each lack a required spot and drop out.
  EXPECT_EQ(tavri::test::regionTreeOfferedRows(*tree_->model()), QStringList({"Root", "Tissue", "Tumour"}));
}

struct SaveDialogParentCase {
  const char* name;
  std::vector<const char*> leftOut;  // the regions the caller's filter leaves out
  const char* chosen;                // the parent region the dialog opens with; "" for none
};

class SaveRegionDialogParent : public tavri::test::AttributeTestProject,
                               public testing::WithParamInterface<SaveDialogParentCase> {};

// The user types a name and presses Save: the only parent on offer is taken without a choice;
// with two on offer the dialog asks which.
TEST_P(SaveRegionDialogParent, TheOnlyOfferedParentIsChosenWhenTheDialogOpens) {
  SaveStorageObjectDialog dialog(std::static_pointer_cast<tavri::ms::AbstractRegion>(root_), nullptr);
  // Copied into std::string so that the search in the filter compares the characters of the names;
  // with const char* on both sides it would compare addresses.
  const std::vector<std::string> leftOut(GetParam().leftOut.begin(), GetParam().leftOut.end());
  // The predicate returns true for a region to leave out, not for one to keep.
  dialog.setRegionFilter([leftOut](const tavri::ms::StorageObjectPtr& object) {
    return std::find(leftOut.begin(), leftOut.end(), object->getName().toString()) != leftOut.end();
  });
  const bool choosesOne = *GetParam().chosen != 0;
  tavri::test::ScriptedPrompts prompts;
  QString currentRow;
  QRect currentRect;
  bool selected = false;
  // Runs while exec() is blocking, with the dialog on screen. The tree's state is copied into the
  // outer variables here because the row is in sight only as long as the dialog is open. A failing
  // ASSERT leaves just this lambda, not the test.
  prompts.answerDialog<SaveStorageObjectDialog>([&](SaveStorageObjectDialog& shown) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    auto* tree = shown.findChild<QTreeView*>("regionsTree");
    const QModelIndex current = tree->currentIndex();
    currentRow = current.data().toString();
    // Comes out empty if the row lies under a collapsed parent or is scrolled out of the viewport,
    // so a height above 0 proves that the user can see it.
    currentRect = tree->visualRect(current).intersected(tree->viewport()->rect());
    selected = tree->selectionModel()->isSelected(current);
    for (const char key : std::string("Margin")) QTest::keyClick(shown.windowHandle(), key);
    auto* save = shown.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
    ASSERT_TRUE(save->isVisible() && save->height() > 0);
    QTest::mouseClick(save, Qt::LeftButton);
    // When the dialog asks for a region it stays open after Save, and exec() would not return.
    // Rejecting ends it; an accepted dialog is already hidden and keeps its result.
    if (shown.isVisible()) shown.reject();
  });
  // Has to be queued before exec(), since the box opens inside that call.
  if (!choosesOne) prompts.answer(QMessageBox::Ok);
  const int result = prompts.exec(dialog);
  if (!choosesOne) {
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, "Select a Region");
    EXPECT_EQ(dialog.getSelectedRegion(), nullptr);
    return;
  }
  EXPECT_EQ(currentRow, GetParam().chosen);
  EXPECT_TRUE(selected);
  EXPECT_GT(currentRect.height(), 0);  // in sight, not scrolled away or folded up
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(result, QDialog::Accepted);
  ASSERT_NE(dialog.getSelectedRegion(), nullptr);
  EXPECT_EQ(dialog.getSelectedRegion()->getName().toString(), GetParam().chosen);
  EXPECT_EQ(dialog.getName(), "Margin");
}

// What counts is a single topmost region on offer, not a single region overall: with nothing left
// out five are offered, yet Root is chosen. Without Root, Tissue takes its place. Without Root and
// Tissue, Stroma and Tumour stand side by side and neither is chosen; leaving out Stroma as well
// makes it Tumour.
INSTANTIATE_TEST_SUITE_P(
    Parents, SaveRegionDialogParent,
    testing::Values(SaveDialogParentCase{"TheRootAboveAll", {}, "Root"},
                    SaveDialogParentCase{"TheOnlyRegionBelowALeftOutRoot", {"Root"}, "Tissue"},
                    SaveDialogParentCase{"TheOnlyRegionTwoLevelsDown", {"Root", "Tissue", "Stroma"}, "Tumour"},
                    SaveDialogParentCase{"TwoOnOneLevelAreTheUsersChoice", {"Root", "Tissue"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Both flavours: the user types the name as soon as the dialog is up, without a click.
struct SaveDialogFocusCase {
  const char* name;
  bool regionFlavour;
};

// Builds on the attribute project because it supplies both a storage and a root region, one for
// each constructor.
class SaveStorageObjectDialogFocus : public tavri::test::AttributeTestProject,
                                     public testing::WithParamInterface<SaveDialogFocusCase> {};

TEST_P(SaveStorageObjectDialogFocus, TheNameFieldHasTheKeyboardWhenTheDialogOpens) {
  auto dialog = GetParam().regionFlavour
                    ? std::make_unique<SaveStorageObjectDialog>(
                          std::static_pointer_cast<tavri::ms::AbstractRegion>(root_), nullptr)
                    : std::make_unique<SaveStorageObjectDialog>(storage_, nullptr);
  auto* name = dialog->findChild<QLineEdit*>("saveNameBox");
  ASSERT_NE(name, nullptr);
  // Stays null if the window never becomes active, so the comparison with the name field then
  // fails.
  QWidget* focused = nullptr;
  QSize nameSize;
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([&](SaveStorageObjectDialog& shown) {
    if (QTest::qWaitForWindowActive(&shown)) focused = QApplication::focusWidget();
    // Measured while the dialog is up. A hidden field yields QSize(), whose width and height are
    // -1, and so fails the checks for more than 0.
    nameSize = name->isVisible() ? name->size() : QSize();
    // Keys as a keyboard sends them: to the window, which hands them to its focus.
    for (const char key : std::string("Margin")) QTest::keyClick(shown.windowHandle(), key);
    shown.reject();
  });
  prompts.exec(*dialog);
  EXPECT_EQ(focused, name);
  EXPECT_GT(nameSize.width(), 0);
  EXPECT_GT(nameSize.height(), 0);
  // The typed text is still readable after reject(), and it proves that the keys reached the name
  // field.
  EXPECT_EQ(dialog->getName(), "Margin");
}

INSTANTIATE_TEST_SUITE_P(Flavours, SaveStorageObjectDialogFocus,
                         testing::Values(SaveDialogFocusCase{"Storage", false}, SaveDialogFocusCase{"Region", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
