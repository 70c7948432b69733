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
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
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

struct NumberFieldsWidthCase {
  const char* name;
  const char* typed;
  const char* shown;     // the field's text after Return
  double halfWidthDa;    // the selection's half width at the m/z selected; 0: refused, the width before stays
  const char* smallest;  // the smallest width a refusal names, in the unit typed
};

void PrintTo(const NumberFieldsWidthCase& c, std::ostream* out) { *out << c.name; }

QString numberFieldsWidthRefusal(const char* smallest, const char* unitShown) {
  return QString("Enter a width of at least %1 with its unit (Da, mDa, ppm or %); a number alone is taken in %2.")
      .arg(smallest, unitShown);
}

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
  /// Opens a project of three spots over the axis with the interval width given as the project
  /// stores it (its value and its unit's number).
  void openWithIntervalWidth(const std::vector<double>& axis, const char* width, const char* unit) {
    const std::string file = folder_.file("p.tvl");
    {
      std::vector<std::vector<float>> spectra(3, std::vector<float>(axis.size(), 1.0F));
      auto storage = tavri::test::buildProject(file, axis, spectra);
      tavri::ms::MetaInformation global;
      global.setValue("IntervalWidth", width);
      global.setValue("IntervalWidthMode", unit);
      storage->setGlobalMetaInformation(global);
      storage->flush();
    }
    open(QString::fromStdString(file));
  }
  /// The half width of the one interval selected, centred on the m/z.
  double halfWidthAt(double mz) const {
    EXPECT_EQ(selection().size(), 1u);
    if (selection().size() != 1u) return 0;
    EXPECT_NEAR((selection()[0].lower() + selection()[0].upper()) / 2, mz, 1e-9);
    return selection()[0].upper() - mz;
  }
  /// Types the case's width at the m/z selected: the width taken is the selection's, or a refused
  /// one leaves the half width before and names the smallest width in the unit typed.
  void typeWidth(const NumberFieldsWidthCase& c, double mz, double before, double tolerance, const char* unitShown) {
    numberFieldsType(widthBox(), c.typed);
    EXPECT_EQ(widthBox()->text(), c.shown);
    if (c.halfWidthDa > 0) {
      EXPECT_NEAR(halfWidthAt(mz), c.halfWidthDa, tolerance);
      return;
    }
    EXPECT_NEAR(halfWidthAt(mz), before, 1e-12);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), numberFieldsWidthRefusal(c.smallest, unitShown));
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

// --- one entry after the other, as the user makes them -----------------------------------------

// A click into the m/z (or Tab on to the width), the keys going wherever the focus is, then Tab:
// a refused entry must not cost the next one.
struct NumberFieldsEntriesCase {
  const char* name;
  const char* first;        // typed into the m/z after a click
  bool secondIntoTheWidth;  // the second entry goes on to the width with Tab, else a click into the m/z
  const char* second;
  double centre;            // the selection's centre and half width at the end
  double halfWidth;
};

void PrintTo(const NumberFieldsEntriesCase& c, std::ostream* out) { *out << c.name; }

class TavriLabPlotEntries : public TavriLabPlotFields, public testing::WithParamInterface<NumberFieldsEntriesCase> {
protected:
  static void typeAtFocus(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
  }
  static void tabAtFocus() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab);
    QApplication::processEvents();
  }
  /// A click into the box and Ctrl+A, which go wherever the focus then is.
  static void clickInto(QAbstractSpinBox* box) {
    ASSERT_TRUE(box->isVisible() && box->width() > 0 && box->height() > 0);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
  }
};

TEST_P(TavriLabPlotEntries, EachEntryIsTakenOrRefusedAsTyped) {
  const NumberFieldsEntriesCase& c = GetParam();
  showWindow();
  // Over m/z 100 to 200 at 0.5 Da steps, the project's interval width one step.
  std::vector<double> axis;
  for (int bin = 0; bin <= 200; ++bin) axis.push_back(100 + 0.5 * bin);
  openWithIntervalWidth(axis, "0.5", "1");
  // Active, as the window is the user works in: the keys go to its focus.
  QApplication::setActiveWindow(window_.get());
  ASSERT_EQ(QApplication::activeWindow(), window_.get());
  clickInto(centroidBox());
  typeAtFocus(c.first);
  tabAtFocus();
  if (!c.secondIntoTheWidth) clickInto(centroidBox());
  QAbstractSpinBox* second = c.secondIntoTheWidth ? widthBox() : centroidBox();
  ASSERT_TRUE(second->hasFocus());
  typeAtFocus(c.second);
  tabAtFocus();
  EXPECT_NEAR(halfWidthAt(c.centre), c.halfWidth, 1e-9);
}

// 1e30 lies outside the data, 150,5 holds a group separator.
INSTANTIATE_TEST_SUITE_P(
    TypedTexts, TavriLabPlotEntries,
    testing::Values(NumberFieldsEntriesCase{"RefusedThenAnMz", "1e30", false, "150", 150, 0.25},
                    NumberFieldsEntriesCase{"CommaThenAnMz", "150,5", false, "120", 120, 0.25},
                    NumberFieldsEntriesCase{"AnMzThenAWidth", "150", true, "2", 150, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the width field beside it: a width typed with its unit is taken in that unit ------------

class TavriLabPlotWidthUnits : public TavriLabPlotFields, public testing::WithParamInterface<NumberFieldsWidthCase> {};

TEST_P(TavriLabPlotWidthUnits, TakesTheWidthInTheUnitTypedWithIt) {
  const NumberFieldsWidthCase& c = GetParam();
  showWindow();
  // An interval width of 1 ppm: the field takes widths from 0.5 ppm on.
  openWithIntervalWidth({100, 200}, "1", "2");
  numberFieldsType(centroidBox(), "150");
  const double before = halfWidthAt(150);
  // The selection is c ± w; 5 ppm at 150 is 0.00075 Da.
  typeWidth(c, 150, before, 1e-9, "ppm");
  if (c.halfWidthDa == 0) {
    // Typed over, the refused text gives way to the next width whole.
    numberFieldsType(widthBox(), "50 mDa");
    EXPECT_EQ(widthBox()->text(), "50.000 mDa");
    EXPECT_NEAR(selection()[0].upper() - 150, 0.05, 1e-9);
  }
}

// 0.5 ppm at m/z 150 is 0.075 mDa, or 0.000075 Da: named as the smallest the box takes, 0.001 Da.
INSTANTIATE_TEST_SUITE_P(
    TypedWidths, TavriLabPlotWidthUnits,
    testing::Values(NumberFieldsWidthCase{"Ppm", "5 ppm", "5.000 ppm", 0.00075, ""},
                    NumberFieldsWidthCase{"PpmWithoutSpace", "5ppm", "5.000 ppm", 0.00075, ""},
                    NumberFieldsWidthCase{"Dalton", "0.5 Da", "0.500 Da", 0.5, ""},
                    NumberFieldsWidthCase{"Millidalton", "50 mDa", "50.000 mDa", 0.05, ""},
                    NumberFieldsWidthCase{"Percent", "0.01 %", "0.010 %", 0.015, ""},
                    NumberFieldsWidthCase{"LowerCase", "0.2 da", "0.200 Da", 0.2, ""},
                    NumberFieldsWidthCase{"NumberAlone", "3", "3.000 ppm", 0.00045, ""},
                    NumberFieldsWidthCase{"Smallest", "0.5 ppm", "0.500 ppm", 0.000075, ""},
                    NumberFieldsWidthCase{"BelowTheSmallest", "0.2 ppm", "0.2 ppm", 0, "0.500 ppm"},
                    NumberFieldsWidthCase{"BelowTheSmallestInAnotherUnit", "0.01 mDa", "0.01 mDa", 0, "0.075 mDa"},
                    NumberFieldsWidthCase{"UnknownUnit", "5 kDa", "5 kDa", 0, "0.500 ppm"},
                    NumberFieldsWidthCase{"Letters", "abc", "abc", 0, "0.500 ppm"},
                    NumberFieldsWidthCase{"Negative", "-5 ppm", "-5 ppm", 0, "0.500 ppm"},
                    NumberFieldsWidthCase{"NegativeNumberAlone", "-1", "-1 ppm", 0, "0.500 ppm"},
                    NumberFieldsWidthCase{"CommaWithAUnit", "15,5 Da", "15,5 Da", 0, "0.001 Da"},
                    NumberFieldsWidthCase{"CommaAlone", "0,5", "0,5 ppm", 0, "0.500 ppm"},
                    NumberFieldsWidthCase{"ThousandsSeparatorAlone", "1,000", "1,000 ppm", 0, "0.500 ppm"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the width field over a data set whose bins lie 9.884 Da apart, its interval width two bins

class TavriLabPlotWidthInBins : public TavriLabPlotFields {
protected:
  /// 92 bins from m/z 100 on, 9.884 Da apart; an interval width of 19.768 Da: the field takes
  /// half widths from 9.884 Da on.
  void openBinnedProject() {
    std::vector<double> axis;
    for (int bin = 0; bin < 92; ++bin) axis.push_back(100 + 9.884 * bin);
    openWithIntervalWidth(axis, "19.768", "1");
  }
};

class TavriLabPlotTypedWidthInBins : public TavriLabPlotWidthInBins,
                                     public testing::WithParamInterface<NumberFieldsWidthCase> {};

// The field takes a width the image is made at, or names the smallest in the unit typed.
TEST_P(TavriLabPlotTypedWidthInBins, UsesTheWidthShownOrNamesTheSmallestInTheUnitTyped) {
  const NumberFieldsWidthCase& c = GetParam();
  showWindow();
  openBinnedProject();
  numberFieldsType(centroidBox(), "300");
  EXPECT_EQ(widthBox()->text(), "9.884 Da");
  const double before = halfWidthAt(300);
  EXPECT_NEAR(before, 9.884, 1e-9);
  // 32946.667 ppm at 300 are 9.8840001 Da.
  typeWidth(c, 300, before, 1e-6, "Da");
}

// At m/z 300, 9.884 Da are 32946.667 ppm (rounded up), 9884 mDa and 3.295 %.
INSTANTIATE_TEST_SUITE_P(
    TypedWidths, TavriLabPlotTypedWidthInBins,
    testing::Values(NumberFieldsWidthCase{"PpmBelowTheSmallest", "3 ppm", "3 ppm", 0, "32946.667 ppm"},
                    NumberFieldsWidthCase{"DaltonBelowTheSmallest", "0.5 Da", "0.5 Da", 0, "9.884 Da"},
                    NumberFieldsWidthCase{"MillidaltonBelowTheSmallest", "50 mDa", "50 mDa", 0, "9884.000 mDa"},
                    NumberFieldsWidthCase{"PercentBelowTheSmallest", "0.01 %", "0.01 %", 0, "3.295 %"},
                    NumberFieldsWidthCase{"CommaWithTheUnitShown", "15,5 Da", "15,5 Da", 0, "9.884 Da"},
                    NumberFieldsWidthCase{"CommaAlone", "15,5", "15,5 Da", 0, "9.884 Da"},
                    NumberFieldsWidthCase{"NegativeNumberAlone", "-1", "-1 Da", 0, "9.884 Da"},
                    NumberFieldsWidthCase{"SmallestInPpm", "32946.667 ppm", "32946.667 ppm", 9.884, ""},
                    NumberFieldsWidthCase{"PpmAboveTheSmallest", "40000 ppm", "40000.000 ppm", 12, ""},
                    NumberFieldsWidthCase{"Point", "15.5 Da", "15.500 Da", 15.5, ""},
                    NumberFieldsWidthCase{"Smallest", "9.884", "9.884 Da", 9.884, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabPlotWidthInBins, AWidthTypedBeforeTheMzStaysAndIsRaisedToTheSmallestAtTheMz) {
  showWindow();
  openBinnedProject();
  ASSERT_EQ(centroidBox()->text(), "None");
  numberFieldsType(widthBox(), "5 ppm");
  EXPECT_EQ(widthBox()->text(), "5.000 ppm");
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(imageButton()->isEnabled());
  // 5 ppm at m/z 300 are 0.0015 Da, less than the data's 9.884 Da: the field shows what is used.
  numberFieldsType(centroidBox(), "300");
  EXPECT_EQ(widthBox()->text(), "32946.667 ppm");
  EXPECT_NEAR(halfWidthAt(300), 9.884, 1e-6);
  EXPECT_EQ(plot()->getCentroidAndWidthWidget()->getText(), "300.000 m/z ± 32946.667 ppm");
  // The image is made at that width.
  ASSERT_TRUE(imageButton()->isVisible() && imageButton()->isEnabled());
  QTest::mouseClick(imageButton(), Qt::LeftButton, Qt::NoModifier, imageButton()->rect().center());
  const MzImageModel* image = model_.getSpectraGroupModel().getMzImageModels().getCurrentModel();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getMzRange().size(), 1u);
  EXPECT_NEAR(image->getMzRange()[0].upper() - 300, 9.884, 1e-6);
  EXPECT_NEAR(300 - image->getMzRange()[0].lower(), 9.884, 1e-6);
}
}  // namespace
