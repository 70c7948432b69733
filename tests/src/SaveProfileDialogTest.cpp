#include "src/SaveProfileDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/gui/ModalBoxAnswerer.h"

namespace {

using tavri::test::clickButton;

class SaveProfileDialogTest : public testing::Test {
protected:
  SaveProfileDialogTest() { dialog_.show(); }
  template <typename T>
  T* child(const char* name) {
    T* found = dialog_.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void pressOk() { clickButton(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)); }

  SaveProfileDialog dialog_;
};

TEST_F(SaveProfileDialogTest, TheCountAndColourMapsAlwaysAndTheTickedRest) {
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
    tavri::test::ModalBoxAnswerer answerer;
    pressOk();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Error");
    EXPECT_EQ(answerer.boxes()[0].text, "Specify a profile name first");
  }
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Rejected);

  QTest::keyClicks(child<QLineEdit>("profileNameLineEdit"), "  ");
  pressOk();
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.getProfileName(), "  ");
}

}  // namespace
