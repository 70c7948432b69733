// Page lists ("1, 3, 4-7, 9"), their icon, and the screenshot resolution dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/PageRangeEdit.h"
#include "Common/PageRangeWidget.h"
#include "Common/PageValidator.h"
#include "Common/SaveImageDialog.h"

namespace {

// Texts count pages from 1 and the lists from 0, so "4" stands for index 3.
struct PageRangeCase {
  const char* text;
  QValidator::State state;
  std::vector<std::uint64_t> pages;
};

class PageRanges : public testing::TestWithParam<PageRangeCase> {};

TEST_P(PageRanges, ValidateAndList) {
  // A copy, since validate() takes text and cursor by reference and could rewrite them. The checks
  // after the call make sure it judges the text without correcting it.
  QString text = GetParam().text;
  int position = text.size();
  EXPECT_EQ(PageValidator().validate(text, position), GetParam().state);
  EXPECT_EQ(text, GetParam().text);
  EXPECT_EQ(position, text.size());
  // An invalid text has no list to compare. An intermediate one goes on and must give an empty
  // list, not the part that is already complete.
  if (GetParam().state == QValidator::Invalid) return;
  PageRangeEdit edit;
  edit.setText(GetParam().text);
  EXPECT_EQ(edit.getPages(100), GetParam().pages);
}

using State = QValidator::State;
// A text is intermediate while more typing can still complete it: "12-1" may become "12-15". In
// "7-4,9" the comma has closed the falling range, so it is invalid. Repeated pages stay repeated,
// as "1, 2, 2" shows, and 4294967296 is one more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageRanges,
    testing::Values(PageRangeCase{"1, 3, 4-7, 9", State::Acceptable, {0, 2, 3, 4, 5, 6, 8}},
                    PageRangeCase{"1, 2, 2", State::Acceptable, {0, 1, 1}},
                    PageRangeCase{"4", State::Acceptable, {3}},
                    PageRangeCase{"4-7", State::Acceptable, {3, 4, 5, 6}},
                    PageRangeCase{"1,3,", State::Intermediate, {}}, PageRangeCase{"4-", State::Intermediate, {}},
                    PageRangeCase{"12-1", State::Intermediate, {}}, PageRangeCase{"9,7-4", State::Intermediate, {}},
                    PageRangeCase{"   ", State::Intermediate, {}}, PageRangeCase{"", State::Intermediate, {}},
                    PageRangeCase{"0", State::Invalid, {}}, PageRangeCase{"3-3,5", State::Invalid, {}},
                    PageRangeCase{"1,,2", State::Invalid, {}}, PageRangeCase{"a", State::Invalid, {}},
                    PageRangeCase{"1-2-3", State::Invalid, {}}, PageRangeCase{"7-4,9", State::Invalid, {}},
                    PageRangeCase{"4294967296", State::Invalid, {}}));

TEST(PageRangeEdit, ListsOnlyIndicesBelowTheCallersCount) {
  PageRangeEdit edit;
  // The count has to limit the work as well as the result: written out, this range would have more
  // than four billion entries.
  edit.setText("1-4294967295");
  EXPECT_EQ(edit.getPages(3), (std::vector<std::uint64_t>{0, 1, 2}));
  edit.setText("2, 5, 3-9");
  // Of the indices 1, 4 and 2 to 8, those below 4 remain: 1, 2 and 3.
  EXPECT_EQ(edit.getPages(4), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_TRUE(edit.getPages(0).empty());
  // Blanks inside a number pass the validator but name no item.
  edit.setText("1 0, 2");
  // "1 0" counts neither as 1 nor as 10; what is left is the 2, at index 1.
  EXPECT_EQ(edit.getPages(100), (std::vector<std::uint64_t>{1}));
}

// The pixels are compared exactly, so size and scaling mode must match those of the icon in the
// widget.
QImage pageRangeIcon(const char* resource) {
  return QPixmap(resource).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation).toImage();
}

TEST(PageRangeWidget, TypingFollowsTheIconAndRefusesInvalidKeys) {
  PageRangeWidget widget;
  widget.show();
  auto* edit = widget.findChild<PageRangeEdit*>("pageRangeEdit");
  auto* icon = widget.findChild<QLabel*>("iconLabel");
  const QImage help = pageRangeIcon(":/Menus/Help");
  const QImage check = pageRangeIcon(":/Menus/Check");
  // Missing resources would give two null images that compare equal, and the icon checks below
  // would then prove nothing.
  ASSERT_FALSE(help.isNull());
  ASSERT_FALSE(check.isNull());
  ASSERT_NE(help, check);
  EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage(), help);
  EXPECT_EQ(edit->placeholderText(), "Enter Range");
  EXPECT_EQ(edit->toolTip(), "Enter the components you want, separated by commas.\r\nExample: 1, 3, 4-7, 9");

  struct Step {
    char key;
    bool checked;
  };
  // "4" and "4-7" are complete and show the check mark; "4-" in between waits for its end and
  // shows the help icon again.
  for (const Step step : {Step{'4', true}, Step{'-', false}, Step{'7', true}}) {
    QTest::keyClick(edit, step.key);
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage(), step.checked ? check : help) << edit->text().toStdString();
  }
  EXPECT_EQ(edit->text(), "4-7");
  // Neither "4-7a" nor "4-7-" can become a valid list, so both keys are refused and the text
  // stays.
  QTest::keyClick(edit, 'a');
  QTest::keyClick(edit, '-');
  EXPECT_EQ(edit->text(), "4-7");
  EXPECT_EQ(widget.getPages(10), (std::vector<std::uint64_t>{3, 4, 5, 6}));

  widget.setItemName("loadings");
  EXPECT_EQ(icon->toolTip(), "Enter the loadings you want, separated by commas.\r\nExample: 1, 3, 4-7, 9");
}

struct SaveImageDialogFixture : testing::Test {
  // Must stay the first member: the pointers below are looked up in it during construction, and
  // the dialog owns what they point to.
  SaveImageDialog dialog;
  QSpinBox* width = dialog.findChild<QSpinBox*>("widthBox");
  QSpinBox* height = dialog.findChild<QSpinBox*>("heightBox");
  QCheckBox* lock = dialog.findChild<QCheckBox*>("checkBox");

  // Replaces the number as a user would, with Return to commit it, so the coupling of the two
  // boxes is driven by input and not by a setter.
  void type(QSpinBox* box, int value) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Return);
  }
};

TEST_F(SaveImageDialogFixture, TheLockKeepsTheAspectRatioWithinTheMaxima) {
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), "Select Image Resolution");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
  dialog.setResolution(800, 600);
  dialog.setMaximumResolution(1920, 1080);
  // Aims at the left edge, where the check mark sits, because a click on empty space beside the
  // label might not count.
  QTest::mouseClick(lock, Qt::LeftButton, Qt::NoModifier, QPoint(5, lock->height() / 2));
  ASSERT_TRUE(lock->isChecked());
  // 800 to 600 is 4 to 3, and a height of 1080 then allows a width of 1080 * 4 / 3 = 1440. The
  // width's own limit of 1920 would need a height of 1440, beyond the maximum.
  EXPECT_EQ(width->maximum(), 1440);
  EXPECT_EQ(height->maximum(), 1080);
  EXPECT_EQ(dialog.getHeight(), 600);

  type(width, 1000);
  // 1000 * 3 / 4 = 750.
  EXPECT_EQ(dialog.getHeight(), 750);
  type(height, 1080);
  EXPECT_EQ(dialog.getWidth(), 1440);

  EXPECT_TRUE(dialog.grab().save(TAVRI_GUI_COMMON_TEST_OUTPUT_DIR "/SaveImageDialog.png"));

  lock->setChecked(false);
  // Unlocking gives the width its full maximum back but leaves both current values alone.
  EXPECT_EQ(width->maximum(), 1920);
  EXPECT_EQ(height->maximum(), 1080);
  EXPECT_EQ(dialog.getWidth(), 1440);
  EXPECT_EQ(dialog.getHeight(), 1080);
}

TEST_F(SaveImageDialogFixture, WithoutAResolutionTheLockKeepsBothEqual) {
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.getWidth(), 1024);
  EXPECT_EQ(dialog.getHeight(), 768);
  lock->setChecked(true);
  // The lock does not take its ratio from the 1024 by 768 shown: with no resolution set it works
  // with 1 to 1, and the height follows the width.
  EXPECT_EQ(dialog.getHeight(), 1024);
  type(height, 300);
  EXPECT_EQ(dialog.getWidth(), 300);
}

}  // namespace
