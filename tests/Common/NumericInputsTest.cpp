// The number boxes and the m/z interval editor, driven by mouse, keys, wheel and focus.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Common/CentroidAndWidthWidget.h"
#include "Common/DoubleLineEdit.h"
#include "Common/NumberFieldGuard.h"
#include "Common/ScientificDoubleSpinBox.h"
#include "Common/SlidableSpinBox.h"
#include "tests/support/gui/ScopedDefaultLocale.h"

using tavri::ms::Quantity;
using tavri::ms::QuantityUnit;

namespace {

// As the window system delivers it: only such a wheel event travels on to the parents.
void numericInputsWheel(QWidget* target, int delta) {
  // The event carries the same point twice, relative to the target and on the screen. A delta of
  // 120 is one notch of a common wheel; a negative one scrolls down.
  const QPoint at = target->rect().center();
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // notify() is called directly because sendEvent() would clear the spontaneous flag set here, and
  // the event would then end at the target.
  QSpontaneKeyEvent::setSpontaneous(&event);
  qApp->notify(target, &event);
}

TEST(ScientificDoubleSpinBox, ShowsNineSignificantDigitsAndKeepsTheValue) {
  ScientificDoubleSpinBox box;
  box.setRange(0, 1);
  // The value has more digits than the text can show. Reading it back exactly proves that the
  // rounded text is not written over the stored number.
  box.setValue(0.000012345678912);
  EXPECT_EQ(box.text(), "1.23456789e-05");
  EXPECT_EQ(box.value(), 0.000012345678912);
}

// Typed in the notation the box shows, a value is taken; one outside the range is not.
struct ScientificTypedCase {
  // Becomes part of the test's name, where GoogleTest accepts letters and digits but no spaces or
  // punctuation.
  const char* name;
  const char* typed;
  double value;  // what the box holds after Return; 0.5 where it keeps the value before
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const ScientificTypedCase& c, std::ostream* out) { *out << c.name; }

class ScientificDoubleSpinBoxTyped : public testing::TestWithParam<ScientificTypedCase> {};

TEST_P(ScientificDoubleSpinBoxTyped, TakesTheNotationItShows) {
  ScientificDoubleSpinBox box;
  box.setRange(0, 1);
  box.setValue(0.5);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  // A third of the way across lies over the text, clear of the step buttons at the right end, so
  // the click gives focus without changing the value.
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.width() / 3, box.height() / 2));
  // Selecting everything first makes the typed text replace the 0.5 instead of being inserted into
  // it.
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&box, GetParam().typed);
  QTest::keyClick(&box, Qt::Key_Return);
  // "2e3" is 2000, above the maximum of 1, so that case still expects the 0.5 set at the start.
  EXPECT_EQ(box.value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Notations, ScientificDoubleSpinBoxTyped,
    testing::Values(ScientificTypedCase{"Exponent", "1.5e-05", 1.5e-05},
                    ScientificTypedCase{"CapitalExponent", "5E-3", 0.005},
                    ScientificTypedCase{"AsShown", "1.23456789e-05", 1.23456789e-05},
                    ScientificTypedCase{"Plain", "0.25", 0.25},
                    ScientificTypedCase{"AboveTheRange", "2e3", 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A guarded box, as the program guards every one, refuses a typed group separator of its
// locale: the toolkit would drop it ("1,5" became 15, "1.000" under German 1000).
struct GroupSeparatorCase {
  const char* name;
  bool german;
  bool scientific;  // a ScientificDoubleSpinBox from 0 to 100000, else a whole-number box
  const char* typed;
  double value;     // what the box holds after Return: 7 where it keeps the value before
};

void PrintTo(const GroupSeparatorCase& c, std::ostream* out) { *out << c.name; }

class GuardedBoxGroupSeparator : public testing::TestWithParam<GroupSeparatorCase> {};

TEST_P(GuardedBoxGroupSeparator, IsRefusedAndTheValueBeforeStays) {
  const auto& c = GetParam();
  // Has to stand before the widgets are built, since they take the default locale at construction.
  // Its scope ends with the test, so later tests are not affected.
  const tavri::test::ScopedDefaultLocale locale(tavri::test::ScopedDefaultLocale::germanOr(c.german));
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  QAbstractSpinBox* box = nullptr;
  if (c.scientific) {
    auto* doubles = new ScientificDoubleSpinBox;
    doubles->setRange(0, 100000);
    doubles->setValue(7);
    box = doubles;
  } else {
    auto* ints = new QSpinBox;
    ints->setRange(0, 100000);
    ints->setValue(7);
    box = ints;
  }
  layout->addWidget(box);
  // Gives Tab a place to go; with the box alone in the window the focus could not leave it.
  layout->addWidget(new QLineEdit);
  NumberFieldGuard::guard(box);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The two kinds of box share no valueChanged signal in their base class, so the signature is
  // chosen as a string. The spy starts after setValue(7) and records just what typing and leaving
  // cause.
  QSignalSpy values(box, c.scientific ? SIGNAL(valueChanged(double)) : SIGNAL(valueChanged(int)));
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 3, box->height() / 2));
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, c.typed);
  // The starting value 7 doubles as the mark of a refused case, so no accepted case may expect 7.
  const bool refused = c.value == 7;
  // Calling guard() again on the same box gives access to the verdict on the text typed so far. It
  // is asked before Return and Tab, while that text still stands.
  EXPECT_EQ(NumberFieldGuard::guard(box)->isValid(), !refused);
  // Return leaves a refused text as typed; leaving the box shows the value before.
  QTest::keyClick(box, Qt::Key_Return);
  if (refused) EXPECT_EQ(box->text(), c.typed);
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_FALSE(box->hasFocus());
  // Read as a property because QAbstractSpinBox has no value() of its own; this one line serves
  // both the int and the double box.
  EXPECT_EQ(box->property("value").toDouble(), c.value);
  // Meanwhile the box held what stood before the separator (1), never the number without it.
  if (refused) {
    // For "1,5" the first key may emit 1 and leaving the box may emit 7 again. A 15 among the
    // values would mean that the comma had been dropped on the way, even if the final value were
    // right.
    for (const auto& emitted : values) EXPECT_THAT(emitted[0].toDouble(), testing::AnyOf(1.0, 7.0));
  }
}

// The cases come in pairs that differ in one thing. "1,5e2" is refused where "1.5e2" gives 150,
// and "1,5" is refused in the whole-number box but gives 1.5 in the German scientific one, where
// the comma is the decimal sign.
INSTANTIATE_TEST_SUITE_P(
    Locales, GuardedBoxGroupSeparator,
    testing::Values(GroupSeparatorCase{"WholeNumberWithAComma", false, false, "1,5", 7},
                    GroupSeparatorCase{"WholeNumberWithThousands", false, false, "1,000", 7},
                    GroupSeparatorCase{"WholeNumber", false, false, "15", 15},
                    GroupSeparatorCase{"GermanWholeNumberWithThousands", true, false, "1.000", 7},
                    GroupSeparatorCase{"ScientificWithThousands", false, true, "1,000", 7},
                    GroupSeparatorCase{"ScientificWithAComma", false, true, "1,5e2", 7},
                    GroupSeparatorCase{"Scientific", false, true, "1.5e2", 150},
                    GroupSeparatorCase{"GermanScientificWithThousands", true, true, "1.000", 7},
                    GroupSeparatorCase{"GermanScientificWithItsDecimalComma", true, true, "1,5", 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A scroll area taller than its view, holding the box.
struct NumericInputsScrolled {
  QScrollArea area;
  QWidget* content = new QWidget;
  QLineEdit* other = new QLineEdit;
  // The layout hands the box to the content and the area takes the content, so the box must come
  // from the heap and must not be deleted by the caller.
  explicit NumericInputsScrolled(QWidget* box) {
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(other);
    layout->addWidget(box);
    // 2000 pixels of space in a view 200 high guarantee that the scroll bar has room to move.
    layout->addSpacing(2000);
    // The content gets its layout first, as the scroll area sizes the widget by it when taking it
    // over.
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    QApplication::processEvents();
    // The box starts without focus, which the wheel checks rely on.
    other->setFocus();
    QApplication::processEvents();
  }
};

TEST(SlidableSpinBox, PressAndDragSetTheValueAndTheWheelWithoutFocusScrollsTheParent) {
  auto* box = new SlidableSpinBox;
  box->setRange(0, 100);
  box->setFixedWidth(200);
  NumericInputsScrolled scrolled(box);
  // The line edit is a child of the box, so its geometry is already in the box's coordinates and
  // can be used for clicks sent to the box.
  const QRect edit = box->findChild<QLineEdit*>()->geometry();

  // Half way along the line edit means half of the range 0 to 100, so about 50. The tolerance of 1
  // absorbs the rounding to whole pixels.
  QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(edit.left() + edit.width() / 2, edit.center().y()));
  EXPECT_NEAR(box->value(), 50.0, 1.0);
  // Built by hand so that it reports the left button as held down; a move itself has no causing
  // button, hence NoButton in that place.
  QMouseEvent drag(QEvent::MouseMove, QPoint(edit.right(), edit.center().y()), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(box, &drag);
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(edit.right(), edit.center().y()));
  EXPECT_NEAR(box->value(), 100.0, 1.0);

  // The bar covers the fraction of the line edit that the value says.
  box->setValue(50);
  const QImage picture = box->grab().toImage();
  // At 50 the bar ends in the middle of the edit, so the point at one quarter lies on it and the
  // point at three quarters beside it.
  const QColor inside = picture.pixelColor(edit.left() + edit.width() / 4, edit.center().y());
  const QColor outside = picture.pixelColor(edit.left() + edit.width() * 3 / 4, edit.center().y());
  // Compares blue with red by a margin, so the test does not depend on the exact shade of the bar.
  EXPECT_GT(inside.blue(), inside.red() + 40);
  EXPECT_EQ(outside, QColor(Qt::white));

  // The focus must be elsewhere for the next check, where the box has to pass the wheel on: its
  // value stays and the area scrolls down.
  scrolled.other->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(box->hasFocus());
  const double before = box->value();
  numericInputsWheel(box, -120);
  EXPECT_EQ(box->value(), before);
  EXPECT_GT(scrolled.area.verticalScrollBar()->value(), 0);

  box->setFocus();
  QApplication::processEvents();
  // With focus the same wheel belongs to the box, and one notch up adds one step, from 50 to 51.
  numericInputsWheel(box, 120);
  EXPECT_EQ(box->value(), before + 1);
}

TEST(SlidableSpinBox, ARangeOfZeroWidthKeepsTheMinimum) {
  SlidableSpinBox box;
  // With both ends equal, the share (value - minimum) / (maximum - minimum) has a zero divisor.
  // The press near the right end goes from a position to a value, the grab below from the value to
  // the bar, and both must cope.
  box.setRange(5, 5);
  box.resize(200, 24);
  box.show();
  QApplication::processEvents();
  const QRect edit = box.findChild<QLineEdit*>()->geometry();
  QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(edit.right() - 2, edit.center().y()));
  EXPECT_EQ(box.value(), 5.0);
  // Nothing is compared here; the call makes the box paint itself with the empty range.
  box.grab();
}

TEST(SlidableSpinBox, DoubleClickLetsTheUserTypeUntilEditingFinishes) {
  SlidableSpinBox box;
  box.setRange(0, 100);
  box.resize(200, 24);
  box.show();
  QApplication::processEvents();
  auto* edit = box.findChild<QLineEdit*>();
  // The inner edit is disabled at first, so that pressing and dragging set the value instead of
  // placing a text cursor.
  EXPECT_FALSE(edit->isEnabled());
  // Sent to the box and not to the edit, which is still disabled at this point.
  QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, edit->geometry().center());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(box.hasFocus());
  QTest::keyClicks(&box, "42");
  // Return finishes the editing: it takes the typed 42 and puts the edit back into its disabled
  // state.
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.value(), 42.0);
  EXPECT_FALSE(edit->isEnabled());
}

// Unlike SlidableSpinBox, this box keeps its value even with focus. The scroll bar is checked
// without focus, where the event must reach the area.
TEST(DoubleLineEdit, IgnoresTheWheelWithAndWithoutFocus) {
  auto* box = new DoubleLineEdit;
  NumericInputsScrolled scrolled(box);
  box->setValue(3);
  numericInputsWheel(box, -120);
  EXPECT_EQ(box->value(), 3.0);
  EXPECT_GT(scrolled.area.verticalScrollBar()->value(), 0);
  box->setFocus();
  QApplication::processEvents();
  numericInputsWheel(box, 120);
  EXPECT_EQ(box->value(), 3.0);
}

struct CentroidAndWidthCase {
  QuantityUnit unit;
  // The text of the width box, which shows half the length of the interval, with its unit.
  const char* width;
};

class CentroidAndWidthUnits : public testing::TestWithParam<CentroidAndWidthCase> {};

TEST_P(CentroidAndWidthUnits, ShowsTheIntervalInTheWidthUnit) {
  CentroidAndWidthWidget widget;
  QSignalSpy edited(&widget, &CentroidAndWidthWidget::valueEdited);
  // The unit is what counts here: the 1 does not appear as a width, since the interval set next
  // decides the number.
  widget.setWidthUnit(Quantity(1, GetParam().unit));
  widget.setInterval({499.75, 500.25});
  auto* widthBox = widget.findChild<DoubleLineEdit*>("widthBox");
  EXPECT_EQ(widthBox->text(), GetParam().width);
  EXPECT_TRUE(widget.hasValue());
  // Reading back goes from centre and width to the two ends, through a division and a
  // multiplication for the relative units, hence the small tolerance.
  EXPECT_NEAR(widget.getInterval().lower(), 499.75, 1e-9);
  EXPECT_NEAR(widget.getInterval().upper(), 500.25, 1e-9);
  EXPECT_EQ(widget.getText(), "500.000 m/z ± " + QString(GetParam().width));
  // Both edited flags are clear: finishing an edit emits nothing.
  Q_EMIT widget.findChild<DoubleLineEdit*>("centroidBox")->editingFinished();
  Q_EMIT widthBox->editingFinished();
  EXPECT_EQ(edited.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Units, CentroidAndWidthUnits,
                         testing::Values(CentroidAndWidthCase{QuantityUnit::DALTON, "0.250 Da"},
                                         CentroidAndWidthCase{QuantityUnit::PPM, "500.000 ppm"},
                                         CentroidAndWidthCase{QuantityUnit::PERCENT, "0.050 %"},
                                         CentroidAndWidthCase{QuantityUnit::MILLI_DALTON, "250.000 mDa"}));

TEST(CentroidAndWidthWidget, NoDataHasNoValue) {
  CentroidAndWidthWidget widget;
  widget.setInterval({499.75, 500.25});
  widget.displayNoData();
  // After displayNoData() the earlier interval must not shine through: both ends read 0 and the
  // text carries no number.
  EXPECT_FALSE(widget.hasValue());
  EXPECT_EQ(widget.getInterval().lower(), 0.0);
  EXPECT_EQ(widget.getInterval().upper(), 0.0);
  EXPECT_EQ(widget.getText(), "No Data");
  EXPECT_EQ(widget.findChild<DoubleLineEdit*>("centroidBox")->text(), "No Data");
  widget.displayMultiSelection();
  EXPECT_EQ(widget.getText(), "Multi");
}

TEST(CentroidAndWidthWidget, MinimalWidthReexpressesTheWidth) {
  CentroidAndWidthWidget widget;
  widget.setWidthUnit(Quantity(1, QuantityUnit::DALTON));
  widget.setInterval({499.75, 500.25});
  // The minimum brings its own unit with it. The 0.25 Da at 500 become 500 ppm, well above the
  // minimum of 10 ppm, so the notation changes and the interval does not.
  widget.setMinimalIntervalWidth(Quantity(10, QuantityUnit::PPM));
  auto* widthBox = widget.findChild<DoubleLineEdit*>("widthBox");
  EXPECT_EQ(widthBox->suffix(), " ppm");
  EXPECT_EQ(widthBox->minimum(), 10.0);
  EXPECT_EQ(widthBox->text(), "500.000 ppm");
  EXPECT_EQ(widget.getWidthQuantity().getUnit(), QuantityUnit::PPM);
}

// The widest step of the axis {100, 101, 103} is 2 Da, between 101 and 103: an interval
// c ± 1 Da holds a bin at any c, and at their middle 102, 1 Da is 1 / 102 = 9803.922 ppm or
// 0.980392 %; the step of 1 Da at m/z 100.5 asks only 4975.124 ppm.
struct HoldingABinCase {
  const char* name;
  Quantity width;
  std::vector<double> axis;
  double expected;  // in the width's unit
};

void PrintTo(const HoldingABinCase& c, std::ostream* out) { *out << c.name; }

class CentroidAndWidthHoldingABin : public testing::TestWithParam<HoldingABinCase> {};

TEST_P(CentroidAndWidthHoldingABin, NarrowsAWidthToHalfTheWidestStep) {
  // The result is the smaller of the given width and half the widest step, in the unit given: 5 Da
  // shrink to 1, 5000 mDa to 1000, while 0.5 Da stay as they are. An axis of one value or none has
  // no step, so the 5 Da come back unchanged.
  const Quantity narrowed = CentroidAndWidthWidget::narrowedToHoldABin(GetParam().width, GetParam().axis);
  EXPECT_EQ(narrowed.getUnit(), GetParam().width.getUnit());
  // The expected ppm figure is itself rounded to three decimals, so a closer tolerance would fail
  // on the rounding.
  EXPECT_NEAR(narrowed.getValue(), GetParam().expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Units, CentroidAndWidthHoldingABin,
    testing::Values(HoldingABinCase{"Dalton", Quantity(5, QuantityUnit::DALTON), {100, 101, 103}, 1},
                    HoldingABinCase{"NarrowerStays", Quantity(0.5, QuantityUnit::DALTON), {100, 101, 103}, 0.5},
                    HoldingABinCase{"Millidalton", Quantity(5000, QuantityUnit::MILLI_DALTON), {100, 101, 103}, 1000},
                    HoldingABinCase{"Ppm", Quantity(20000, QuantityUnit::PPM), {100, 101, 103}, 9803.922},
                    HoldingABinCase{"Percent", Quantity(2, QuantityUnit::PERCENT), {100, 101, 103}, 0.980392},
                    HoldingABinCase{"OneValue", Quantity(5, QuantityUnit::DALTON), {100}, 5},
                    HoldingABinCase{"NoAxis", Quantity(5, QuantityUnit::DALTON), {}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CentroidAndWidthWidget, EnterAfterTypingEmitsOnceAndAgainNothing) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* widget = new CentroidAndWidthWidget;
  layout->addWidget(widget);
  window.show();
  QApplication::processEvents();
  widget->setWidthUnit(Quantity(1, QuantityUnit::DALTON));
  widget->setInterval({499.75, 500.25});
  QSignalSpy edited(widget, &CentroidAndWidthWidget::valueEdited);
  auto* widthBox = widget->findChild<DoubleLineEdit*>("widthBox");
  widthBox->setFocus();
  // The typed text is to replace the width shown, not to extend it.
  widthBox->selectAll();
  QTest::keyClicks(widthBox, "0.5");
  QTest::keyClick(widthBox, Qt::Key_Return);
  EXPECT_EQ(edited.count(), 1);
  // A half width of 0.5 around the centre 500 puts the upper end at 500.5.
  EXPECT_NEAR(widget->getInterval().upper(), 500.5, 1e-9);
  // The second Return follows no typing, so it must not report the same edit twice.
  widthBox->setFocus();
  QTest::keyClick(widthBox, Qt::Key_Return);
  EXPECT_EQ(edited.count(), 1);
}

TEST(CentroidAndWidthWidget, CompactModeShowsTheLabelWhenTheFocusLeavesAndEditorsOnDoubleClick) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* widget = new CentroidAndWidthWidget;
  auto* other = new QLineEdit;
  layout->addWidget(widget);
  layout->addWidget(other);
  window.show();
  QApplication::processEvents();
  widget->setInterval({499.75, 500.25});
  widget->setCompactMode(true);
  auto* pages = widget->findChild<QStackedWidget*>("stackedWidget");
  // Page 1 holds the label and page 0 the two boxes. No box has the focus here, so compact mode
  // shows the label at once.
  EXPECT_EQ(pages->currentIndex(), 1);

  auto* label = widget->findChild<QLabel*>("label");
  QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
  EXPECT_EQ(pages->currentIndex(), 0);
  auto* centroidBox = widget->findChild<DoubleLineEdit*>("centroidBox");
  EXPECT_TRUE(centroidBox->hasFocus());
  // The number arrives selected, so the user can type over it right after the double click.
  EXPECT_EQ(centroidBox->findChild<QLineEdit*>()->selectedText(), "500.000");

  // Moving between the widget's own two boxes does not count as leaving; otherwise the label would
  // cover the editors before a width could be typed.
  widget->findChild<DoubleLineEdit*>("widthBox")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(pages->currentIndex(), 0);
  other->setFocus();
  // Lets pending events run before the page is checked.
  QApplication::processEvents();
  EXPECT_EQ(pages->currentIndex(), 1);

  widget->setCompactMode(false);
  // The directory macro must expand to a string literal, as it is joined to the file name at
  // compile time. save() returns false if the file cannot be written, which fails the test.
  EXPECT_TRUE(window.grab().save(TAVRI_GUI_COMMON_TEST_OUTPUT_DIR "/CentroidAndWidthWidget.png"));
}

}  // namespace
