#include "src/Modules/ModuleNormalization.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QToolTip>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/tools/ToolNormalization.h"
#include "tests/src/Modules/ModuleDialogTest.h"
#include "tests/support/gui/ScopedDefaultLocale.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ModuleNormalizationTest : public ModuleDialogTest<ModuleNormalization> {
protected:
  QComboBox& methodBox() { return child<QComboBox>("methodBox"); }
  CentroidAndWidthWidget& peak() { return child<CentroidAndWidthWidget>("peakWidget"); }
  /// Types into one of the peak widget's boxes as a user does, leaving it with Tab (Return
  /// would press the dialog's OK).
  void typeInPeak(const char* box, const QString& text) {
    auto& editor = *peak().findChild<QDoubleSpinBox*>(box);
    ASSERT_TRUE(editor.isVisible() && editor.width() > 0) << box;
    QTest::mouseClick(&editor, Qt::LeftButton);
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&editor, text);
    QTest::keyClick(&editor, Qt::Key_Tab);
  }
  /// The normalisations of the project with that name.
  std::vector<std::shared_ptr<ms::Normalization>> normalizationsNamed(const std::string& name) const {
    std::vector<std::shared_ptr<ms::Normalization>> found;
    for (const auto& normalization : model_.getStorage()->getNormalizations()) {
      if (normalization->getName().toString() == name) found.push_back(normalization);
    }
    return found;
  }
};

TEST_F(ModuleNormalizationTest, ShowsOnlyItsParametersKeepOpenAndTheButtons) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Normalization to Peak");
  std::vector<std::pair<QString, int>> methods;
  for (int row = 0; row < methodBox().count(); ++row) {
    methods.emplace_back(methodBox().itemText(row), methodBox().itemData(row).toInt());
  }
  EXPECT_THAT(methods, ElementsAre(std::pair{QString("Total Ion Count"), 1}, std::pair{QString("Root Mean Square"), 2},
                                   std::pair{QString("Median"), 4}, std::pair{QString("Maximum"), 16}));
  EXPECT_EQ(methodBox().currentText(), "Maximum");
  EXPECT_FALSE(methodBox().isEditable());
  EXPECT_TRUE(methodBox().isVisible() && methodBox().height() > 0);
  EXPECT_TRUE(peak().isVisible() && peak().height() > 0);
  EXPECT_LE(peak().width(), 300);
  EXPECT_EQ(child<QLabel>("peakLabel").text(), "Peak m/z");
  EXPECT_TRUE(child<QGroupBox>("parametersGroupBox").isVisible());
  for (const char* hidden : {"DataGroupBox", "normalizationBox", "intervalWidthBox", "saveNameBox"}) {
    EXPECT_FALSE(child<QWidget>(hidden).isVisible()) << hidden;
  }
  EXPECT_TRUE(child<QWidget>("keepOpenCheckBox").isVisible());
  EXPECT_TRUE(okButton(dialog_)->isVisible());
}

TEST_F(ModuleNormalizationTest, ShowsHalfTheProjectsWidthAndRefusesOkWithoutACentroid) {
  model_.setIntervalWidth({0.2, ms::QuantityUnit::DALTON});
  show(dialog_);
  EXPECT_FALSE(peak().hasValue());
  EXPECT_EQ(peak().findChild<QDoubleSpinBox*>("centroidBox")->text(), "None");
  EXPECT_DOUBLE_EQ(peak().getWidthQuantity().getValue(), 0.1);
  EXPECT_EQ(peak().getWidthQuantity().getUnit(), ms::QuantityUnit::DALTON);
  pressOkExpectingRefusal(nullptr, "peakWidget");
  // With a centroid the mark goes and the task is scheduled.
  typeInPeak("centroidBox", "150");
  ASSERT_TRUE(peak().hasValue());
  ASSERT_TRUE(runFrom<ModuleTask>(dialog_));
  EXPECT_EQ(peak().styleSheet(), "");
}

struct NormalizationMethodCase {
  const char* method;
  std::int32_t bits;
};

class ModuleNormalizationMethod : public ModuleNormalizationTest,
                                  public testing::WithParamInterface<NormalizationMethodCase> {};

TEST_P(ModuleNormalizationMethod, StoresTheToolsNormalizationOfItsMethodNamedAfterIt) {
  show(dialog_);
  chooseItem(methodBox(), GetParam().method);
  typeInPeak("centroidBox", "150");
  typeInPeak("widthBox", "1");
  const QString expectedName = QString(GetParam().method) + " " + peak().getText();
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_THAT(reports_.errors, IsEmpty());
  EXPECT_EQ(task->getResultName(), expectedName.toStdString());
  const auto stored = normalizationsNamed(expectedName.toStdString());
  ASSERT_EQ(stored.size(), 1u);
  const auto& record = task->getMetaInformation();
  EXPECT_EQ(record.getValue("Tool/Parameters/Method"), GetParam().method);
  EXPECT_EQ(record.getValue("Tool/Parameters/Peak mz"), "[149,151]");
  // The dialog's factors are the tool's own for the method's bit over [149, 151].
  NoCallback quiet;
  ms::tools::ToolNormalization tool(storage_, GetParam().bits, storage_->getSpectraGroups(), "expected", {149.0, 151.0});
  ASSERT_TRUE(tool.run(quiet));
  const auto expected = normalizationsNamed("expected");
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(stored[0]->getValues(), expected[0]->getValues());
}

// The bits the tool knows, not the rows of the box.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleNormalizationMethod,
                         testing::Values(NormalizationMethodCase{"Maximum", 16}, NormalizationMethodCase{"Median", 4},
                                         NormalizationMethodCase{"Total Ion Count", 1},
                                         NormalizationMethodCase{"Root Mean Square", 2}),
                         [](const auto& info) { return moduleDialogTestName(info.param.method); });

// The peak's m/z and width as a careless user types them, under the C and the German locale:
// a number with a group separator, a negative width or an m/z outside the data's mass axis
// (100 to 299.5) stays visibly refused with what the box takes, and OK records the peak before.
struct TypedPeakCase {
  const char* name;
  bool german;
  const char* box;
  const char* typed;
  const char* shown;     // the box's text once typed
  const char* recorded;  // "Peak mz" at OK; [149.9,150.1] where the typed text is refused
  const char* refusal;   // what Return on a refused text says
};

void PrintTo(const TypedPeakCase& c, std::ostream* out) { *out << c.name; }

const char* const kPeakMzRange = "Enter an m/z from 100.000 to 299.500, the mass range of the data.";
const char* const kPeakWidthRange =
    "Enter a width of at least 0.100 Da with its unit (Da, mDa, ppm or %); a number alone is taken in Da.";

// The locale goes first: the fixture's dialog takes it when it is made.
class ModuleNormalizationTypedPeak : private ScopedDefaultLocale,
                                     public ModuleNormalizationTest,
                                     public testing::WithParamInterface<TypedPeakCase> {
protected:
  ModuleNormalizationTypedPeak() : ScopedDefaultLocale(germanOr(GetParam().german)) {}
};

TEST_P(ModuleNormalizationTypedPeak, TakesThePeakTypedOrRefusesItNamingTheRange) {
  const auto& c = GetParam();
  model_.setIntervalWidth({0.2, ms::QuantityUnit::DALTON});
  show(dialog_);
  // Active, as a dialog opened from the menu is: its boxes get the focus and lose it on Tab.
  dialog_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  typeInPeak("centroidBox", "150");
  auto& box = *peak().findChild<QDoubleSpinBox*>(c.box);
  QTest::mouseClick(&box, Qt::LeftButton);
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&box, c.typed);
  EXPECT_EQ(box.text(), c.shown);
  const bool refused = c.refusal != nullptr;
  EXPECT_EQ(okButton(dialog_)->isEnabled(), !refused);
  EXPECT_EQ(box.findChild<QLineEdit*>()->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red), refused);
  if (refused) {
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_TRUE(dialog_.isVisible());
    EXPECT_EQ(box.text(), c.shown);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), c.refusal);
  }
  // Leaving the box keeps what it takes; a refused text gives way to the peak before.
  QTest::keyClick(&box, Qt::Key_Tab);
  EXPECT_TRUE(okButton(dialog_)->isEnabled());
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->getMetaInformation().getValue("Tool/Parameters/Peak mz"), c.recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleNormalizationTypedPeak,
    testing::Values(
        TypedPeakCase{"CommaInTheMz", false, "centroidBox", "800,5", "800,5 m/z", "[149.9,150.1]", kPeakMzRange},
        TypedPeakCase{"CommaInAnMzOfTheData", false, "centroidBox", "150,5", "150,5 m/z", "[149.9,150.1]",
                      kPeakMzRange},
        TypedPeakCase{"GermanCommaInTheMz", true, "centroidBox", "150,5", "150,5 m/z", "[149.9,150.1]", kPeakMzRange},
        TypedPeakCase{"BelowTheData", false, "centroidBox", "99.9", "99.9 m/z", "[149.9,150.1]", kPeakMzRange},
        TypedPeakCase{"AboveTheData", false, "centroidBox", "299.6", "299.6 m/z", "[149.9,150.1]", kPeakMzRange},
        TypedPeakCase{"FarAboveTheData", false, "centroidBox", "8005", "8005 m/z", "[149.9,150.1]", kPeakMzRange},
        TypedPeakCase{"LowestOfTheData", false, "centroidBox", "100", "100 m/z", "[99.9,100.1]", nullptr},
        TypedPeakCase{"HighestOfTheData", false, "centroidBox", "299.5", "299.5 m/z", "[299.4,299.6]", nullptr},
        TypedPeakCase{"InsideTheData", false, "centroidBox", "150.5", "150.5 m/z", "[150.4,150.6]", nullptr},
        TypedPeakCase{"CommaInTheWidth", false, "widthBox", "0,5", "0,5 Da", "[149.9,150.1]", kPeakWidthRange},
        TypedPeakCase{"GermanCommaInTheWidth", true, "widthBox", "0,5", "0,5 Da", "[149.9,150.1]", kPeakWidthRange},
        TypedPeakCase{"CommaInTheWidthWithItsUnit", false, "widthBox", "0,5 Da", "0,5 Da", "[149.9,150.1]",
                      kPeakWidthRange},
        TypedPeakCase{"NegativeWidth", false, "widthBox", "-1", "-1 Da", "[149.9,150.1]", kPeakWidthRange},
        TypedPeakCase{"WidthBelowTheSmallest", false, "widthBox", "0.05", "0.05 Da", "[149.9,150.1]",
                      kPeakWidthRange},
        TypedPeakCase{"Width", false, "widthBox", "0.5", "0.5 Da", "[149.5,150.5]", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries one after the other, as a user makes them: a click into the m/z (or Tab on to the
// width), the keys going wherever the focus is, then Tab. A refused entry must not cost the next
// one: the focus stays where the user put it.
struct PeakEntriesCase {
  const char* name;
  bool german;
  const char* first;        // typed into the m/z after a click
  bool secondIntoTheWidth;  // the second entry goes on to the width with Tab, else a click into the m/z
  const char* second;
  const char* shown;        // the second box's text once left
  const char* recorded;     // "Peak mz" at OK
};

void PrintTo(const PeakEntriesCase& c, std::ostream* out) { *out << c.name; }

class ModuleNormalizationPeakEntries : private ScopedDefaultLocale,
                                       public ModuleNormalizationTest,
                                       public testing::WithParamInterface<PeakEntriesCase> {
protected:
  ModuleNormalizationPeakEntries() : ScopedDefaultLocale(germanOr(GetParam().german)) {}
  /// The keyboard types into whatever holds the focus.
  static void typeAtFocus(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
  }
  static void pressAtFocus(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  }
  void clickInto(QDoubleSpinBox& box) {
    ASSERT_TRUE(box.isVisible() && box.width() > 0 && box.height() > 0);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.width() / 2, box.height() / 2));
    // What the widget does once the click is handled ("None" selected, to be typed over).
    QApplication::processEvents();
  }
};

TEST_P(ModuleNormalizationPeakEntries, EachEntryIsTakenOrRefusedAsTyped) {
  const auto& c = GetParam();
  model_.setIntervalWidth({0.2, ms::QuantityUnit::DALTON});
  show(dialog_);
  dialog_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  auto& centroid = *peak().findChild<QDoubleSpinBox*>("centroidBox");
  auto& width = *peak().findChild<QDoubleSpinBox*>("widthBox");
  clickInto(centroid);
  typeAtFocus(c.first);
  pressAtFocus(Qt::Key_Tab);
  QApplication::processEvents();
  if (!c.secondIntoTheWidth) clickInto(centroid);
  QDoubleSpinBox& second = c.secondIntoTheWidth ? width : centroid;
  ASSERT_TRUE(second.hasFocus());
  typeAtFocus(c.second);
  pressAtFocus(Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(second.text(), c.shown);
  EXPECT_NE(second.findChild<QLineEdit*>()->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
  ASSERT_TRUE(okButton(dialog_)->isEnabled());
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->getMetaInformation().getValue("Tool/Parameters/Peak mz"), c.recorded);
}

// The data's m/z run from 100 to 299.5; 800,5 holds a group separator, 99.9 lies below the data.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleNormalizationPeakEntries,
    testing::Values(
        PeakEntriesCase{"RefusedThenAnMz", false, "800,5", false, "150.5", "150.500 m/z", "[150.4,150.6]"},
        PeakEntriesCase{"GermanRefusedThenAnMz", true, "800,5", false, "150.5", "150.500 m/z", "[150.4,150.6]"},
        PeakEntriesCase{"BelowTheDataThenAnMz", false, "99.9", false, "200", "200.000 m/z", "[199.9,200.1]"},
        PeakEntriesCase{"AnMzThenAWidth", false, "150", true, "0.5", "0.500 Da", "[149.5,150.5]"},
        PeakEntriesCase{"GermanAnMzThenAWidth", true, "150", true, "0.5", "0.500 Da", "[149.5,150.5]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A peak's width over bins 0.693 Da apart, the project's interval width two bins (1.386 Da):
// the interval [c - w, c + w] holds a bin at every m/z once w is half a bin, 0.3465 Da, shown
// as 0.347 Da. The m/z typed, 148.857, lies midway between the bins 148.5105 and 149.2035, where
// a bin is farthest: 0.346 reaches neither, 0.347 both.
struct PeakWidthInBinsCase {
  const char* name;
  bool german;
  const char* typed;
  bool taken;
  const char* recorded;  // "Peak mz" at OK: the project's half width (0.693) where refused
};

void PrintTo(const PeakWidthInBinsCase& c, std::ostream* out) { *out << c.name; }

class ModuleNormalizationPeakWidthInBins : private ScopedDefaultLocale,
                                           public ModuleNormalizationTest,
                                           public testing::WithParamInterface<PeakWidthInBinsCase> {
protected:
  ModuleNormalizationPeakWidthInBins() : ScopedDefaultLocale(germanOr(GetParam().german)) {}
};

TEST_P(ModuleNormalizationPeakWidthInBins, TakesEveryWidthThatHoldsABin) {
  const auto& c = GetParam();
  std::vector<double> axis;
  for (int bin = 0; bin < 200; ++bin) axis.push_back(100.0005 + 0.693 * bin);
  openProject("bins.tvl", axis, std::vector<std::vector<float>>(4, std::vector<float>(axis.size(), 2.0F)));
  model_.setIntervalWidth({1.386, ms::QuantityUnit::DALTON});
  show(dialog_);
  dialog_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  typeInPeak("centroidBox", "148.857");
  auto& width = *peak().findChild<QDoubleSpinBox*>("widthBox");
  QTest::mouseClick(&width, Qt::LeftButton);
  QTest::keyClick(&width, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&width, c.typed);
  EXPECT_EQ(okButton(dialog_)->isEnabled(), c.taken);
  if (!c.taken) {
    QTest::keyClick(&width, Qt::Key_Return);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(),
              "Enter a width of at least 0.347 Da with its unit (Da, mDa, ppm or %); a number alone is taken in Da.");
  }
  QTest::keyClick(&width, Qt::Key_Tab);
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->getMetaInformation().getValue("Tool/Parameters/Peak mz"), c.recorded);
  // The interval taken holds a bin: the tool finds data there and stores the normalisation.
  EXPECT_THAT(reports_.errors, IsEmpty());
  EXPECT_EQ(task->getResults().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleNormalizationPeakWidthInBins,
    testing::Values(PeakWidthInBinsCase{"WellBelowHalfABin", false, "0.2", false, "[148.164,149.55]"},
                    PeakWidthInBinsCase{"JustBelowHalfABin", false, "0.346", false, "[148.164,149.55]"},
                    PeakWidthInBinsCase{"HalfABin", false, "0.347", true, "[148.51,149.204]"},
                    PeakWidthInBinsCase{"GermanHalfABin", true, "0.347", true, "[148.51,149.204]"},
                    PeakWidthInBinsCase{"BetweenHalfABinAndABin", false, "0.5", true, "[148.357,149.357]"},
                    PeakWidthInBinsCase{"GermanBetweenHalfABinAndABin", true, "0.5", true, "[148.357,149.357]"},
                    PeakWidthInBinsCase{"JustBelowABin", false, "0.692", true, "[148.165,149.549]"},
                    PeakWidthInBinsCase{"ABin", false, "0.693", true, "[148.164,149.55]"},
                    PeakWidthInBinsCase{"MoreThanABin", false, "1", true, "[147.857,149.857]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleNormalizationTest, AnIntervalWithoutDataStoresNothing) {
  // Half of it is the narrowest width the widget takes.
  model_.setIntervalWidth({0.2, ms::QuantityUnit::DALTON});
  show(dialog_);
  // The project's bins lie 0.5 apart: [150.1, 150.3] holds none of them.
  typeInPeak("centroidBox", "150.2");
  typeInPeak("widthBox", "0.1");
  const std::size_t before = model_.getStorage()->getNormalizations().size();
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_THAT(reports_.errors, ElementsAre("The provided SpectraGroup has not data for the given interval"));
  EXPECT_EQ(model_.getStorage()->getNormalizations().size(), before);
  EXPECT_THAT(task->getResults(), IsEmpty());
  const auto& record = task->getMetaInformation();
  EXPECT_EQ(record.getValue("Tool/Parameters/Peak mz"), "[150.1,150.3]");
  EXPECT_EQ(record.getValue("Tool/Name"), "Normalization to Peak");
  for (const auto& [key, value] : record.getValues()) {
    EXPECT_EQ(key.rfind("Tool/Input Data", 0), std::string::npos) << key;
    EXPECT_NE(key, "DataDescription");
    EXPECT_NE(key, "Tool/Parameters/Interval Width");
    EXPECT_NE(key, "Tool/Parameters/Normalization");
  }
}

}  // namespace
}  // namespace tavri::test

