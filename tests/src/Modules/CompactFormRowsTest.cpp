/*
 * Checks that a form row leaves the layout when its widgets are hidden and returns to its old
 * position when they are shown. Each case hides rows letter by letter and shows them again in a
 * given order; after each step the letters read from the form are compared with the widgets' own
 * hidden flags, and the distances between rows are measured.
 */
#include "src/Modules/CompactFormRows.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows hidden in one order and shown again in another; the form at each step.
struct CompactFormRowsCase {
  const char* name;
  std::string hidden;  // row letters, hidden one after the other
  std::string shown;   // then shown again one after the other
};

class CompactFormRowsTest : public testing::TestWithParam<CompactFormRowsCase> {
protected:
  void SetUp() override {
    // Label and field rows A to D, then a spanning row E.
    for (const char letter : std::string("ABCD")) {
      auto* label = new QLabel(QString(letter), &widget_);
      auto* field = new QLineEdit(&widget_);
      form_->addRow(label, field);
      // Pairs are stored in the order of the rows, so a letter's distance from 'A' is its index:
      // 'C' finds rows_[2].
      rows_.push_back({label, field});
    }
    auto* spanning = new QRadioButton("E", &widget_);
    form_->addRow(spanning);
    // The spanning button fills both places of the pair, so setShown needs no special case for E.
    rows_.push_back({spanning, spanning});
    // Attached before the window shows and not kept, as the tests look only at its effect on
    // form_.
    new CompactFormRows(form_);
    widget_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  }

  void setShown(char letter, bool shown) {
    const auto& row = rows_[static_cast<std::size_t>(letter - 'A')];
    row.first->setVisible(shown);
    row.second->setVisible(shown);
    // Delivers the queued layout requests now; otherwise the form could still hold its old rows
    // when the test reads it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }

  // The letters of the form's rows, top down, and whether each stands right below the last.
  std::string rowsOfForm(std::string& gaps) {
    std::string letters;
    // -1 stands for no row yet, so the first row is never reported as a gap.
    int bottom = -1;
    for (int row = 0; row < form_->rowCount(); ++row) {
      QLayoutItem* item = form_->itemAt(row, QFormLayout::LabelRole);
      // A spanning row has no label item and is read from its own role; a row with neither is
      // skipped.
      if (!item) item = form_->itemAt(row, QFormLayout::SpanningRole);
      if (!item) continue;
      QWidget* widget = item->widget();
      const auto* label = qobject_cast<QLabel*>(widget);
      const std::string letter =
          (label ? label->text() : qobject_cast<QRadioButton*>(widget)->text()).toStdString();
      letters += letter;
      // One pixel of tolerance: with a spacing of 6, a distance of 7 passes and 8 is a gap.
      if (bottom >= 0 && widget->y() - bottom > form_->verticalSpacing() + 1) gaps += letter;
      bottom = widget->geometry().bottom() + 1;
    }
    return letters;
  }

  std::string visibleLetters() const {
    std::string letters;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      // isHidden reads the widget's own flag, so the expected letters do not depend on the form.
      if (!rows_[i].first->isHidden()) letters += static_cast<char>('A' + i);
    }
    return letters;
  }

  QWidget widget_;
  // widget_ must be declared before the layout that is built on it here.
  QFormLayout* form_ = new QFormLayout(&widget_);
  std::vector<std::pair<QWidget*, QWidget*>> rows_;
};

TEST_P(CompactFormRowsTest, HiddenRowsLeaveTheFormAndComeBackInTheirPlace) {
  for (const char letter : GetParam().hidden) {
    setShown(letter, false);
    std::string gaps;
    EXPECT_EQ(rowsOfForm(gaps), visibleLetters()) << "after hiding " << letter;
    EXPECT_EQ(gaps, "") << "after hiding " << letter;
  }
  for (const char letter : GetParam().shown) {
    setShown(letter, true);
    std::string gaps;
    EXPECT_EQ(rowsOfForm(gaps), visibleLetters()) << "after showing " << letter;
    EXPECT_EQ(gaps, "") << "after showing " << letter;
  }
  // Each case shows again every letter it hid, so the full form must be back in its first order.
  std::string gaps;
  EXPECT_EQ(rowsOfForm(gaps), "ABCDE");
}

INSTANTIATE_TEST_SUITE_P(
    Modules, CompactFormRowsTest,
    testing::Values(CompactFormRowsCase{"OneInTheMiddle", "C", "C"},
                    CompactFormRowsCase{"NeighboursBackInTheirOrder", "BCD", "BCD"},
                    CompactFormRowsCase{"NeighboursBackAgainstTheirOrder", "BCD", "DBC"},
                    CompactFormRowsCase{"HiddenBottomUp", "DCB", "CDB"},
                    CompactFormRowsCase{"TheFirstAndTheLast", "AE", "EA"},
                    CompactFormRowsCase{"TheSpanningRowBeforeItsNeighbour", "DE", "ED"},
                    CompactFormRowsCase{"AllOfThem", "ACEBD", "EDCBA"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
