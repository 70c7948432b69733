/*
 * Exercises a combo box with a text field and a pop-up list: where the pop-up opens, how keys and
 * typing act on it, and when a choice is announced. Moving the highlight and making a choice are
 * separate: getCurrentObject() follows the highlight, while currentObjectChanged is emitted once a
 * choice is confirmed or restored. After the pop-up has closed, onDropDownClosed() must run before
 * a press on the arrow opens it again. The fixture starts with alpha, beta and gamma, alpha being
 * current.
 */
#include "Storage/StorageObjectComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Storage/StorageObjectListWidget.h"
#include "tests/Storage/StoredObjectsFixture.h"

namespace {

using tavri::ms::StorageObjectPtr;

class StorageObjectComboBoxTest : public tavri::test::StoredObjectsFixture {
protected:
  void SetUp() override {
    alpha_ = addMzRange("alpha");
    beta_ = addMzRange("beta");
    gamma_ = addMzRange("gamma");
    box_.setObjects({alpha_, beta_, gamma_}, alpha_);
    box_.setCurrentObject(alpha_);
  }
  QLineEdit& lineEdit() { return *box_.findChild<QLineEdit*>("lineEdit"); }
  QWidget& popup() { return *box_.getPopup(); }
  // Counts the rows of the model behind the view, so entries removed by the filter are not
  // included.
  int shownRows() { return popup().findChild<QTreeView*>("objectListView")->model()->rowCount(); }

  StorageObjectPtr alpha_;
  StorageObjectPtr beta_;
  StorageObjectPtr gamma_;
  StorageObjectComboBox box_;
};

struct PopupSizeCase {
  const char* name;
  int width;
  QSize popup;
};

class StorageObjectComboBoxPopupSize : public StorageObjectComboBoxTest,
                                       public testing::WithParamInterface<PopupSizeCase> {};

// The pop-up takes the width of the box but at least 300: a box of 200 gets 300, a box of 420 gets
// 420. The height is 150 in both cases.
TEST_P(StorageObjectComboBoxPopupSize, IsAtLeast300WideAnd150High) {
  box_.resize(GetParam().width, 26);
  box_.move(10, 10);
  box_.show();
  box_.showPopup();
  EXPECT_EQ(popup().size(), GetParam().popup);
  // At the box's bottom-left corner, within the 2 pixels of frame that the offscreen platform gives a window.
  const QPoint offset = popup().frameGeometry().topLeft() - box_.mapToGlobal(QPoint(0, box_.height()));
  EXPECT_LE(std::abs(offset.x()), 2);
  EXPECT_LE(std::abs(offset.y()), 2);
}

INSTANTIATE_TEST_SUITE_P(Combo, StorageObjectComboBoxPopupSize,
                         testing::Values(PopupSizeCase{"narrow", 200, QSize(300, 150)},
                                         PopupSizeCase{"wide", 420, QSize(420, 150)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageObjectComboBoxTest, OpensAboveItselfNearTheScreenBottomAndFlushWithTheRightEdge) {
  const QRect available = QApplication::primaryScreen()->availableGeometry();
  box_.resize(200, 26);
  // Leaves about 40 pixels below the top of the box, too few for a pop-up 150 high, and about 150
  // to its right, too few for one 300 wide.
  box_.move(available.right() - 150, available.bottom() - 40);
  box_.show();
  box_.showPopup();
  // Within the 2 pixels of frame that the offscreen platform gives a window.
  const int boxTop = box_.mapToGlobal(QPoint(0, 0)).y();
  EXPECT_LE(std::abs(popup().frameGeometry().top() - (boxTop - 150)), 2);
  EXPECT_LT(popup().geometry().top(), boxTop - 140) << "above the box, not below it";
  // QRect::right() is left + width - 1, hence the + 1. On an area 800 wide starting at 0 it is
  // 799, and the pop-up's left edge belongs at 500.
  EXPECT_LE(std::abs(popup().frameGeometry().left() - (available.right() + 1 - 300)), 2);
}

TEST_F(StorageObjectComboBoxTest, KeyboardMovesChangeTheChoiceOnlyWhenConfirmed) {
  box_.show();
  QSignalSpy choices(&box_, &StorageObjectComboBox::currentObjectChanged);
  box_.showPopup();
  // Two steps down take the highlight from alpha over beta to gamma.
  QTest::keyClick(&lineEdit(), Qt::Key_Down);
  QTest::keyClick(&lineEdit(), Qt::Key_Down);
  EXPECT_EQ(choices.count(), 0);
  EXPECT_EQ(box_.getCurrentObject(), gamma_) << "the highlight moved";
  QTest::keyClick(&lineEdit(), Qt::Key_Escape);
  ASSERT_EQ(choices.count(), 1);
  // Escape does emit the signal, once, with the object that was current before the pop-up opened,
  // so that listeners and text return to it.
  EXPECT_EQ(choices[0][0].value<StorageObjectPtr>(), alpha_);
  EXPECT_EQ(box_.getText(), "alpha");
  EXPECT_FALSE(popup().isVisible());

  // Lets the pop-up open again after its closing.
  box_.onDropDownClosed();
  box_.showPopup();
  // One step reaches beta, because Escape had put the highlight back on alpha.
  QTest::keyClick(&lineEdit(), Qt::Key_Down);
  QTest::keyClick(&lineEdit(), Qt::Key_Return);
  ASSERT_EQ(choices.count(), 2);
  EXPECT_EQ(choices[1][0].value<StorageObjectPtr>(), beta_);
  EXPECT_EQ(box_.getText(), "beta");
  EXPECT_FALSE(popup().isVisible());
}

TEST_F(StorageObjectComboBoxTest, TypingOpensThePopupFilteredInAnyCase) {
  box_.show();
  QSignalSpy choices(&box_, &StorageObjectComboBox::currentObjectChanged);
  // Selected so that the first key replaces "alpha" instead of adding to it.
  lineEdit().selectAll();
  QTest::keyClicks(&lineEdit(), "GAM");
  EXPECT_TRUE(popup().isVisible());
  EXPECT_EQ(box_.getText(), "GAM");
  EXPECT_EQ(shownRows(), 1);
  EXPECT_EQ(box_.getCurrentObject(), gamma_) << "the filter moved the highlight";
  EXPECT_EQ(choices.count(), 0) << "typing chooses nothing";
}

TEST_F(StorageObjectComboBoxTest, APressAfterThePopupClosedDoesNotReopenIt) {
  box_.show();
  auto* arrow = box_.findChild<QLabel*>("label");
  QTest::mousePress(arrow, Qt::LeftButton);
  EXPECT_TRUE(popup().isVisible());
  // The press outside that closes the pop-up reaches the arrow right after.
  popup().hide();
  QTest::mousePress(arrow, Qt::LeftButton);
  EXPECT_FALSE(popup().isVisible());
  // Ends the hold on reopening, so the same press now opens the pop-up.
  box_.onDropDownClosed();
  QTest::mousePress(arrow, Qt::LeftButton);
  EXPECT_TRUE(popup().isVisible());

  popup().hide();
  // Lifts the hold first, so that only the disabled state can keep the pop-up shut below.
  box_.onDropDownClosed();
  box_.setEnabled(false);
  box_.showPopup();
  EXPECT_FALSE(popup().isVisible());
}

TEST_F(StorageObjectComboBoxTest, ChoosesTheNullEntryForAnAbsentCurrentObjectAndKeepsThePlainNameAfterAnUpdate) {
  // Attached after SetUp, so signals from filling the box are not counted.
  QSignalSpy choices(&box_, &StorageObjectComboBox::currentObjectChanged);
  // alpha is no longer in the list, so the null entry becomes the choice and is announced.
  box_.setObjects({nullptr, beta_, gamma_}, alpha_);
  ASSERT_EQ(choices.count(), 1);
  EXPECT_EQ(choices[0][0].value<StorageObjectPtr>(), nullptr);
  EXPECT_EQ(box_.getText(), " < None >");

  box_.setCurrentObject(beta_);
  box_.setSuffix("(1 m/z intervals)");
  EXPECT_EQ(box_.getText(), "beta (1 m/z intervals)");
  beta_->setName("renamed");
  // Finds the entry by id and rewrites the text from the object's name alone, which drops the
  // suffix.
  box_.updateObject(beta_->getId());
  EXPECT_EQ(box_.getText(), "renamed");
  EXPECT_EQ(box_.getCurrentObject(), beta_) << "the pop-up keeps the row over its refresh";
}

}  // namespace
