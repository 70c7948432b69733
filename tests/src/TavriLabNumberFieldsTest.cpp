// Number fields of the main window and its dialogs as a careless user meets them: what is typed
// either is taken as typed, inside its range, or stays visibly refused, with its range named.
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "Common/CentroidAndWidthWidget.h"
#include "Plotter/Plotter.h"
#include "Plotter/SelectionItem.h"
#include "src/Plotter/ModelConnectedPlotter.h"
#include "tests/src/TavriLabTesting.h"

namespace {

using tavri::test::ScriptedPrompts;

// Selects the box's text with a click and Ctrl+A, types over it and presses Return.
void numberFieldsType(QAbstractSpinBox* box, const QString& text, bool pressReturn = true) {
  ASSERT_TRUE(box->isVisible() && box->width() > 0 && box->height() > 0);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(box, Qt::Key_Delete);
  } else {
    QTest::keyClicks(box, text);
  }
  if (pressReturn) QTest::keyClick(box, Qt::Key_Return);
}

// Opens the menu on the menu bar and clicks the entry in it.
void numberFieldsClickMenuEntry(QMainWindow& window, QAction* entry) {
  QMenu* menu = nullptr;
  for (auto* widget : entry->associatedWidgets()) {
    if (auto* candidate = qobject_cast<QMenu*>(widget)) menu = candidate;
  }
  ASSERT_NE(menu, nullptr);
  QMenuBar* bar = window.menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
}

struct NumberFieldsCase {
  const char* name;
  const char* typed;
  const char* shown;  // the field's text after Return
  bool taken;
  double value;       // what the field then holds (taken) or still holds (refused)
};

void PrintTo(const NumberFieldsCase& c, std::ostream* out) { *out << c.name; }

class TavriLabNumberFieldsTest : public TavriLabTest {
protected:
  void showWindow() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
};

// --- the rotation angle of the settings dialog (1° to 90°, 15° unless set) -------------------

class TavriLabRotationField : public TavriLabNumberFieldsTest, public testing::WithParamInterface<NumberFieldsCase> {};

TEST_P(TavriLabRotationField, TakesWhatIsTypedInsideItsRangeOrRefusesItVisibly) {
  const NumberFieldsCase& c = GetParam();
  showWindow();
  ScriptedPrompts prompts;
  prompts.answerDialog([&](QDialog& dialog) {
    auto* box = dialog.findChild<QSpinBox*>("turnRateSpinBox");
    QPushButton* save = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
    numberFieldsType(box, c.typed, false);
    EXPECT_EQ(box->text(), c.shown);
    EXPECT_EQ(save->isEnabled(), c.taken);
    // Return presses Save on a value taken; on a text refused it leaves the dialog open and
    // says what the field takes, and the disabled button does not take the click.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialog.isVisible(), !c.taken);
    if (!c.taken) {
      EXPECT_EQ(box->text(), c.shown);
      EXPECT_TRUE(QToolTip::isVisible());
      EXPECT_EQ(QToolTip::text(), "Enter a whole number from 1° to 90°.");
      tavri::test::clickButton(save);
      EXPECT_TRUE(dialog.isVisible());
      // Leaving the field shows the angle it held before, not the first digits typed.
      QTest::keyClick(box, Qt::Key_Tab);
      EXPECT_EQ(box->text(), "15°");
      EXPECT_EQ(box->value(), 15);
      EXPECT_TRUE(save->isEnabled());
      dialog.reject();
    }
  });
  numberFieldsClickMenuEntry(*window_, action("actionSettings"));
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(QSettings().value("Settings/SpatialView:TurnRate", 15).toInt(), static_cast<int>(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    TypedTexts, TavriLabRotationField,
    testing::Values(NumberFieldsCase{"FarAbove", "99999", "99999°", false, 15},
                    NumberFieldsCase{"JustAbove", "91", "91°", false, 15},
                    NumberFieldsCase{"Negative", "-5", "-5°", false, 15},
                    NumberFieldsCase{"Zero", "0", "0°", false, 15},
                    NumberFieldsCase{"Exponent", "1e30", "1e30°", false, 15},
                    NumberFieldsCase{"Letters", "abc", "abc°", false, 15},
                    NumberFieldsCase{"Empty", "", "°", false, 15},
                    NumberFieldsCase{"Lowest", "1", "1°", true, 1},
                    NumberFieldsCase{"Highest", "90", "90°", true, 90},
                    NumberFieldsCase{"Good", "45", "45°", true, 45}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the m/z field of the spectrum view over a project whose mass axis runs 100 to 200 --------

class TavriLabPlotFields : public TavriLabNumberFieldsTest {
protected:
  ModelConnectedPlotter* plot() const { return window_->findChild<ModelConnectedPlotter*>(); }
  QAbstractSpinBox* centroidBox() const { return plot()->findChild<QAbstractSpinBox*>("centroidBox"); }
  QAbstractSpinBox* widthBox() const { return plot()->findChild<QAbstractSpinBox*>("widthBox"); }
  QWidget* imageButton() const {
    auto* bar = plot()->findChild<QToolBar*>();
    return bar->widgetForAction(plot()->findChild<QAction*>("actionCreate_single_m_z_image_from_the_selection"));
  }
  std::vector<tavri::ms::MzRange::Interval> selection() const {
    return plot()->getPlotter()->getSelection()->getIntervals();
  }
};

class TavriLabPlotMzField : public TavriLabPlotFields, public testing::WithParamInterface<NumberFieldsCase> {};

TEST_P(TavriLabPlotMzField, TakesAnMzInsideTheMassAxisOrRefusesItNamingTheRange) {
  const NumberFieldsCase& c = GetParam();
  showWindow();
  open(project("p.tvl"));
  ASSERT_TRUE(imageButton()->isVisible());
  ASSERT_FALSE(imageButton()->isEnabled());
  numberFieldsType(centroidBox(), c.typed);
  EXPECT_EQ(centroidBox()->text(), c.shown);
  EXPECT_EQ(imageButton()->isEnabled(), c.taken);
  if (c.taken) {
    ASSERT_EQ(selection().size(), 1u);
    EXPECT_NEAR((selection()[0].lower() + selection()[0].upper()) / 2, c.value, 1e-9);
  } else {
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Enter an m/z from 100.000 to 200.000, the mass range of the data.");
  }
}

INSTANTIATE_TEST_SUITE_P(
    TypedTexts, TavriLabPlotMzField,
    testing::Values(NumberFieldsCase{"Exponent", "1e30", "1e30 m/z", false, 0},
                    NumberFieldsCase{"FarAbove", "99999999999999", "99999999999999 m/z", false, 0},
                    NumberFieldsCase{"AboveTheBoxesOwnLimit", "99999999999", "99999999999 m/z", false, 0},
                    NumberFieldsCase{"JustAbove", "200.001", "200.001 m/z", false, 0},
                    NumberFieldsCase{"JustBelow", "99.999", "99.999 m/z", false, 0},
                    NumberFieldsCase{"Negative", "-5", "-5 m/z", false, 0},
                    NumberFieldsCase{"Letters", "abc", "abc", false, 0},
                    NumberFieldsCase{"Empty", "", " m/z", false, 0},
                    NumberFieldsCase{"Lowest", "100", "100.000 m/z", true, 100},
                    NumberFieldsCase{"Highest", "200", "200.000 m/z", true, 200},
                    NumberFieldsCase{"Good", "150.5", "150.500 m/z", true, 150.5}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the width field beside it: a width typed with its unit is taken in that unit ------------

struct NumberFieldsWidthCase {
  const char* name;
  const char* typed;
  const char* shown;     // the field's text after Return
  double halfWidthDa;    // the selection's half width at m/z 150; 0: refused, the width before stays
};

void PrintTo(const NumberFieldsWidthCase& c, std::ostream* out) { *out << c.name; }

class TavriLabPlotWidthUnits : public TavriLabPlotFields, public testing::WithParamInterface<NumberFieldsWidthCase> {};

TEST_P(TavriLabPlotWidthUnits, TakesTheWidthInTheUnitTypedWithIt) {
  const NumberFieldsWidthCase& c = GetParam();
  showWindow();
  // An interval width of 1 ppm: the field takes widths from 0.5 ppm on.
  const std::string file = folder_.file("p.tvl");
  {
    auto storage = tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
    tavri::ms::MetaInformation global;
    global.setValue("IntervalWidth", "1");
    global.setValue("IntervalWidthMode", "2");
    storage->setGlobalMetaInformation(global);
    storage->flush();
  }
  open(QString::fromStdString(file));
  numberFieldsType(centroidBox(), "150");
  ASSERT_EQ(selection().size(), 1u);
  const double before = selection()[0].upper() - 150;
  numberFieldsType(widthBox(), c.typed);
  EXPECT_EQ(widthBox()->text(), c.shown);
  ASSERT_EQ(selection().size(), 1u);
  if (c.halfWidthDa > 0) {
    // The selection is c ± w; 5 ppm at 150 is 0.00075 Da.
    EXPECT_NEAR(selection()[0].upper() - 150, c.halfWidthDa, 1e-9);
    EXPECT_NEAR(150 - selection()[0].lower(), c.halfWidthDa, 1e-9);
  } else {
    EXPECT_NEAR(selection()[0].upper() - 150, before, 1e-12);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Enter a width of at least 0.500 ppm with its unit, such as 0.5 Da, 50 mDa, 5 ppm "
                                "or 0.01 %; a number alone is taken in the unit shown.");
    // Typed over, the refused text gives way to the next width whole.
    numberFieldsType(widthBox(), "50 mDa");
    EXPECT_EQ(widthBox()->text(), "50.000 mDa");
    EXPECT_NEAR(selection()[0].upper() - 150, 0.05, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TypedWidths, TavriLabPlotWidthUnits,
    testing::Values(NumberFieldsWidthCase{"Ppm", "5 ppm", "5.000 ppm", 0.00075},
                    NumberFieldsWidthCase{"PpmWithoutSpace", "5ppm", "5.000 ppm", 0.00075},
                    NumberFieldsWidthCase{"Dalton", "0.5 Da", "0.500 Da", 0.5},
                    NumberFieldsWidthCase{"Millidalton", "50 mDa", "50.000 mDa", 0.05},
                    NumberFieldsWidthCase{"Percent", "0.01 %", "0.010 %", 0.015},
                    NumberFieldsWidthCase{"LowerCase", "0.2 da", "0.200 Da", 0.2},
                    NumberFieldsWidthCase{"NumberAlone", "3", "3.000 ppm", 0.00045},
                    NumberFieldsWidthCase{"Smallest", "0.5 ppm", "0.500 ppm", 0.000075},
                    NumberFieldsWidthCase{"BelowTheSmallest", "0.2 ppm", "0.2 ppm", 0},
                    NumberFieldsWidthCase{"BelowTheSmallestInAnotherUnit", "0.01 mDa", "0.01 mDa", 0},
                    NumberFieldsWidthCase{"UnknownUnit", "5 kDa", "5 kDa", 0},
                    NumberFieldsWidthCase{"Letters", "abc", "abc", 0},
                    NumberFieldsWidthCase{"Negative", "-5 ppm", "-5 ppm", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
