/*
 * Drives SaveProfileDialog through real mouse clicks and key presses and checks what a caller can
 * read back: the dialog result, the content flags and the profile name. The fixture shows a fresh
 * dialog for each test, and the tests reach its widgets by object name, so renaming a widget in
 * the form breaks them. A script answers the error box that an empty name brings up.
 */
#include "src/SaveProfileDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::test::clickButton;

class SaveProfileDialogTest : public testing::Test {
protected:
  // Shown before a test body runs, because isVisible() and the layout's final sizes mean nothing
  // on a hidden dialog.
  SaveProfileDialogTest() { dialog_.show(); }
  template <typename T>
  T* child(const char* name) {
    // Records a missing widget under its name but still returns null, since gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    T* found = dialog_.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void pressOk() { clickButton(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)); }

  SaveProfileDialog dialog_;
};

TEST_F(SaveProfileDialogTest, ShowsItsFieldsAtItsDefaultSize) {
  EXPECT_EQ(dialog_.objectName(), "SaveProfileDialog");
  EXPECT_EQ(dialog_.windowTitle(), "Save Profile");
  // The form's size, grown as far as its fields need.
  EXPECT_GE(dialog_.width(), 400);
  EXPECT_GE(dialog_.height(), 162);
  EXPECT_FALSE(dialog_.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_TRUE(child<QLabel>("label")->wordWrap());
  EXPECT_EQ(child<QLabel>("label_2")->text(), "Profile name");
  EXPECT_EQ(child<QCheckBox>("saveMzRangeCheckBox")->text(), "m/z values for the m/z image slots");
  EXPECT_EQ(child<QCheckBox>("saveMzTransparencyCheckBox")->text(), "Transparency settings for the m/z image slots");
  EXPECT_EQ(child<QDialogButtonBox>("buttonBox")->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  for (const char* name : {"label", "saveMzRangeCheckBox", "saveMzTransparencyCheckBox", "label_2", "profileNameLineEdit",
                           "buttonBox"}) {
    auto* widget = child<QWidget>(name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible()) << name;
    EXPECT_GT(widget->width(), 0) << name;
    EXPECT_GT(widget->height(), 0) << name;
    // geometry() is relative to the parent widget, so it compares directly with the dialog's own
    // rectangle.
    EXPECT_TRUE(dialog_.rect().contains(widget->geometry())) << name;
  }
}

TEST_F(SaveProfileDialogTest, CancelClosesRejected) {
  clickButton(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel));
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Rejected);
}

TEST_F(SaveProfileDialogTest, TheCountAndColourMapsAlwaysAndTheTickedRest) {
  // The content is a sum of bits: 9 is 8 + 1 with no box ticked, the m/z range adds 2 (11) and the
  // transparency adds 4 (15). Unticking the range takes only its 2 away, leaving 13.
  EXPECT_EQ(int(dialog_.getProfileContent()), 9);
  clickButton(child<QCheckBox>("saveMzRangeCheckBox"));
  EXPECT_EQ(int(dialog_.getProfileContent()), 11);
  clickButton(child<QCheckBox>("saveMzTransparencyCheckBox"));
  EXPECT_EQ(int(dialog_.getProfileContent()), 15);
  clickButton(child<QCheckBox>("saveMzRangeCheckBox"));
  EXPECT_EQ(int(dialog_.getProfileContent()), 13);
}

TEST_F(SaveProfileDialogTest, AnEmptyNameIsRefusedAndBlanksAreAName) {
  {
    tavri::test::ScriptedPrompts prompts;
    // The answer is queued before the click, because the message box opens while the click is
    // still being handled.
    prompts.answer(QMessageBox::Ok);
    pressOk();
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].kind, tavri::test::ScriptedPrompts::Kind::Critical);
    EXPECT_EQ(prompts.asked()[0].title, "Error");
    EXPECT_EQ(prompts.asked()[0].text, "Specify a profile name first");
    EXPECT_EQ(prompts.asked()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(prompts.asked()[0].parent, &dialog_);
  }
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Rejected);

  // The script ended with the block above, so this second press has to succeed without a prompt.
  // Two blanks are kept untrimmed as the name.
  QTest::keyClicks(child<QLineEdit>("profileNameLineEdit"), "  ");
  pressOk();
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.getProfileName(), "  ");
}

}  // namespace
