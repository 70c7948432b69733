/*
 * Checks the frame that module dialogs share: its rows, interval width, normalisation, tags,
 * result name, error boxes and the scheduling of tasks. A test shows a segmentation or test dialog
 * over the project's model, fills it by simulated input, then presses OK and expects a refusal, or
 * calls runOk, which waits for the one new task. Results are read from the task, from its meta
 * information or from the stored object "seg". Answers to message boxes are queued in prompts_
 * before OK is pressed, because the box opens while the press is handled.
 */
#include "src/Modules/ModuleBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListWidget.h"
#include "Tagging/TagLineEdit.h"
#include "Tagging/TagList.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Modules/ModuleSegmentation.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/src/Modules/TestModule.h"
#include "tests/src/Modules/TestModuleTask.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ScopedDefaultLocale.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ModuleBaseTest : public ModuleTestProject {
protected:
  template <typename Widget>
  static Widget& child(QDialog& dialog, const char* name) {
    // The lookup goes by object name, so renaming a widget in the form breaks the tests that use
    // it.
    auto* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }
  static ms::MetaInformation recordOf(const std::shared_ptr<Task>& task) {
    // The task must be a ModuleTask, as the cast gives null for any other kind.
    return std::dynamic_pointer_cast<ModuleTask>(task)->getMetaInformation();
  }
  static std::string value(const ms::MetaInformation& record, const std::string& key) {
    // The marker text lets a test tell a missing entry from one that is recorded empty.
    return record.getValues().count(key) ? record.getValues().at(key) : "<absent>";
  }
  /// A click on the button's circle.
  static void clickRadio(QRadioButton& button) {
    ASSERT_TRUE(button.isVisible() && button.height() > 0);
    // Six pixels from the left edge lies on the indicator, while the middle of a button stretched
    // wider than its text may lie outside the part that takes clicks.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
    ASSERT_TRUE(button.isChecked());
  }
  /// A k-means segmentation of A's spectra on "Six" into 2 classes, named "seg", ready for OK.
  void fillSegmentation(ModuleSegmentation& dialog) {
    show(dialog);
    typeResultName(dialog, "seg");
    checkRegion(child<RegionTreeWidget>(dialog, "regionTree"), "A");
    choose(child<MzRangeSelector>(dialog, "mzRangeSelector"), "Six");
    // The method comes before the number of classes: the "#Classes" row is not in the form until
    // k-Means is chosen, and a hidden box could not be typed into.
    chooseItem(child<QComboBox>(dialog, "methodBox"), "k-Means");
    auto& classes = child<QSpinBox>(dialog, "classesBox");
    // Selects the old number so that typing replaces it; without this the "2" would be joined to
    // the digits already there.
    QTest::keyClick(&classes, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&classes, "2");
    ASSERT_EQ(classes.value(), 2);
  }
  /// The half width the labels "seg" of the task record.
  std::string recordedIntervalWidth() const {
    // Reads the stored labels and not the task, so the value has gone all the way from the box
    // through the run into the project. It is meaningful only after runOk, which waits until the
    // task has finished.
    const auto results = objectsNamed("seg");
    EXPECT_EQ(results.size(), 1u);
    // With no result or several, a marker text is answered, so the caller's comparison fails
    // instead of an index going out of range.
    return results.size() == 1u ? results[0]->getMetaValue("Tool/Parameters/Interval Width") : "<no labels>";
  }
  /// Presses OK and answers the one task the dialog scheduled, after it ran.
  std::shared_ptr<Task> runOk(QDialog& dialog) {
    // Counting from the state before the press lets runOk be called repeatedly on one dialog: with
    // 1 task already scheduled, the list must grow to exactly 2.
    const std::size_t before = tasks_.scheduled().size();
    pressOk(dialog);
    const auto scheduled = tasks_.scheduled();
    EXPECT_EQ(scheduled.size(), before + 1) << "one task scheduled";
    // Null stands for no new task as well as for more than one, so callers assert the answer
    // before they use it.
    if (scheduled.size() != before + 1) return nullptr;
    // The task writes its results while it runs, so they can be looked for only after this wait.
    tasks_.waitFinished(scheduled.back());
    return scheduled.back();
  }

  ScriptedPrompts prompts_;
  TaskRecorder tasks_;
};

TEST_F(ModuleBaseTest, TheFormHoldsItsNamedRowsWithTheIntervalWidthLast) {
  ModuleSegmentation dialog(&model_, nullptr);
  show(dialog);
  EXPECT_EQ(dialog.objectName(), "ModuleBase");
  EXPECT_EQ(dialog.minimumSize(), QSize(640, 720));
  EXPECT_GE(dialog.width(), 640);
  EXPECT_GE(dialog.height(), 720);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
  for (const char* name : {"DataGroupBox", "spectraLabel", "normalizationBox", "parametersGroupBox", "intervalWidthLabel",
                           "intervalWidthBox", "saveInfoWidget", "saveNameLabel", "saveNameBox", "tagEditor",
                           "keepOpenCheckBox", "buttonBox"}) {
    auto* widget = dialog.findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_TRUE(widget->isVisible() && widget->width() > 0 && widget->height() > 0) << name;
  }
  EXPECT_EQ(child<QGroupBox>(dialog, "DataGroupBox").title(), "Data");
  EXPECT_EQ(child<QLineEdit>(dialog, "saveNameBox").placeholderText(), "Specify name for result");
  EXPECT_EQ(child<QCheckBox>(dialog, "keepOpenCheckBox").text(), "Keep this window open");
  EXPECT_FALSE(child<QCheckBox>(dialog, "keepOpenCheckBox").isChecked());
  EXPECT_EQ(child<StorageObjectComboBox>(dialog, "normalizationBox").getPopup()->getCurrentObject(), nullptr);

  // The module's rows stand above "Minimal Interval Width", in their order.
  auto& parameters = child<QFormLayout>(dialog, "parametersFormLayout");
  // Reads the labels from the layout and not from the widgets' visibility, so a row that is hidden
  // but still in the form would show up in the list.
  const auto rowLabels = [&parameters] {
    QStringList labels;
    for (int row = 0; row < parameters.rowCount(); ++row) {
      // Each row needs a QLabel in its label place here; a spanning row has no such item, and the
      // cast would not hold for another widget.
      labels << static_cast<QLabel*>(parameters.itemAt(row, QFormLayout::LabelRole)->widget())->text();
    }
    return labels;
  };
  // A hidden row leaves the form (it would leave a gap); shown again, it is back in its place.
  EXPECT_EQ(rowLabels(), (QStringList{"Denoising", "Method", "Metric", "Minimal Interval Width"}));
  chooseItem(child<QComboBox>(dialog, "methodBox"), "k-Means");
  // The row comes back when the layout request is handled, so the request is delivered before the
  // labels are read again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(rowLabels(), (QStringList{"Denoising", "Method", "Metric", "#Classes", "Minimal Interval Width"}));
  // The picture is for people to look at: whether it could be saved is not checked.
  const QDir screenshots(TAVRI_MODULES_TEST_OUTPUT_DIR);
  screenshots.mkpath(".");
  dialog.grab().save(screenshots.filePath("ModuleSegmentation.png"));
}

// The two quantities are full widths and the two recorded or shown texts are half widths: 0.5 Da
// in the project stands as ± 0.250 Da in the box.
struct IntervalWidthCase {
  const char* name;
  ms::Quantity project;
  const char* typed;  // nullptr: the box is left as shown
  const char* shown;
  const char* recorded;
  ms::Quantity received;
};

class ModuleBaseIntervalWidth : public ModuleBaseTest, public testing::WithParamInterface<IntervalWidthCase> {};

// The box shows the half width with 3 decimals; the task gets the project's exact width unless
// the user typed another, and the record keeps the half width used with the decimals it needs.
TEST_P(ModuleBaseIntervalWidth, ShowsTheHalfWidthAndPassesTheWidthUsed) {
  const auto& param = GetParam();
  // The width is set before the dialog is made, which takes its starting value from the model.
  model_.setIntervalWidth(param.project);
  ModuleSegmentation dialog(&model_, nullptr);
  fillSegmentation(dialog);
  auto& box = child<QDoubleSpinBox>(dialog, "intervalWidthBox");
  // Leaving the box alone is a case of its own, because the exact width must survive the rounding
  // of the display: 0.125 % halves to 0.0625 and shows as 0.063, and doubling the shown number
  // would give 0.126 %.
  if (param.typed) {
    QTest::mouseClick(&box, Qt::LeftButton);
    // Select all covers the number only, so the typed digits stand between the prefix and the
    // unit, as the expected texts show.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, param.typed);
  }
  EXPECT_EQ(box.text(), param.shown);
  EXPECT_EQ(box.prefix(), "± ");

  const auto task = runOk(dialog);
  ASSERT_TRUE(task);
  const auto& width = std::dynamic_pointer_cast<ModuleTask>(task)->getIntervalWidth();
  // The task works with the full width, so a typed half of 0.300 Da has to arrive as 0.6 Da.
  EXPECT_EQ(width, param.received) << width.getValue();
  EXPECT_EQ(recordedIntervalWidth(), param.recorded);
}

// Recorded texts have at least three decimals and more where the half width needs them: 0.0005 Da
// shows as ± 0.000 Da and is recorded as ± 0.00025 Da. The name of each case becomes part of the
// test's name, so it must be unique within the suite and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleBaseIntervalWidth,
    testing::Values(
        IntervalWidthCase{"HalfDalton", {0.5, ms::QuantityUnit::DALTON}, nullptr, "± 0.250 Da", "± 0.250 Da",
                          {0.5, ms::QuantityUnit::DALTON}},
        // 0.0625 shows rounded to 3 decimals, yet the task gets the width whole.
        IntervalWidthCase{"EighthPercent", {0.125, ms::QuantityUnit::PERCENT}, nullptr, "± 0.063 %", "± 0.0625 %",
                          {0.125, ms::QuantityUnit::PERCENT}},
        IntervalWidthCase{"HalfMilliDalton", {0.0005, ms::QuantityUnit::DALTON}, nullptr, "± 0.000 Da",
                          "± 0.00025 Da", {0.0005, ms::QuantityUnit::DALTON}},
        IntervalWidthCase{"Ppm", {10, ms::QuantityUnit::PPM}, nullptr, "± 5.000 ppm", "± 5.000 ppm",
                          {10, ms::QuantityUnit::PPM}},
        IntervalWidthCase{"MilliDalton", {20, ms::QuantityUnit::MILLI_DALTON}, nullptr, "± 10.000 mDa",
                          "± 10.000 mDa", {20, ms::QuantityUnit::MILLI_DALTON}},
        IntervalWidthCase{"Typed", {0.5, ms::QuantityUnit::DALTON}, "0.300", "± 0.300 Da", "± 0.300 Da",
                          {0.6, ms::QuantityUnit::DALTON}}),
    [](const auto& info) { return std::string(info.param.name); });

// A width typed under the box's locale: a group separator is never part of a typed number, and
// a negative width is refused with the range, whatever the locale makes of the marks.
struct TypedIntervalWidthCase {
  const char* name;
  bool german;        // the locale the dialog is made under: else the C locale
  const char* typed;
  const char* shown;     // the box's text once typed
  const char* recorded;  // what OK records: the typed width taken, or the shown ± 0.250 Da kept
};

// GoogleTest finds this function by the type of its argument and prints the case's name instead of
// the bytes of the struct.
void PrintTo(const TypedIntervalWidthCase& c, std::ostream* out) { *out << c.name; }

class ModuleBaseTypedIntervalWidth : public ModuleBaseTest,
                                     public testing::WithParamInterface<TypedIntervalWidthCase> {};

TEST_P(ModuleBaseTypedIntervalWidth, TakesTheWidthTypedOrRefusesItNamingTheRange) {
  const auto& c = GetParam();
  model_.setIntervalWidth({0.5, ms::QuantityUnit::DALTON});
  // Widgets take the default locale when they are constructed, so this has to stand before the
  // dialog. It stays in force during the run too, and the record must still be written with a
  // point: "0,05" typed in German is recorded as ± 0.050 Da.
  const ScopedDefaultLocale locale(ScopedDefaultLocale::germanOr(c.german));
  ModuleSegmentation dialog(&model_, nullptr);
  fillSegmentation(dialog);
  // Active, as a dialog opened from the menu is: the box gets the focus and loses it on Tab.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  auto& box = child<QDoubleSpinBox>(dialog, "intervalWidthBox");
  ASSERT_TRUE(box.isVisible() && box.width() > 0);
  QTest::mouseClick(&box, Qt::LeftButton);
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&box, c.typed);
  EXPECT_EQ(box.text(), c.shown);
  // A case counts as refused when its record is expected to keep the starting width. A case that
  // types 0.250 itself would therefore be taken for a refusal.
  const bool taken = std::string(c.recorded) != "± 0.250 Da";
  QAbstractButton* ok = okButton(dialog);
  // OK is enabled only while the text is a number the box takes, so a refused text cannot start a
  // task.
  EXPECT_EQ(ok->isEnabled(), taken);
  auto* edit = box.findChild<QLineEdit*>();
  // Compares two truths: the text must be red when it is refused and must not be red when it is
  // taken.
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red), !taken);
  if (!taken) {
    // Return says what the box takes and leaves the text; leaving the box shows the width before.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(box.text(), c.shown);
    EXPECT_TRUE(QToolTip::isVisible());
    // The limits in the hint are written in the box's locale, with a comma in German and a point
    // in the C locale.
    EXPECT_EQ(QToolTip::text(), c.german ? "Enter a number from 0,000 Da to 100000000,000 Da."
                                         : "Enter a number from 0.000 Da to 100000000.000 Da.");
    QTest::keyClick(&box, Qt::Key_Tab);
    // Leaving the box puts back the last width it took, here the starting one. That is a valid
    // number again, which is why OK is enabled afterwards.
    EXPECT_EQ(box.text(), c.german ? "± 0,250 Da" : "± 0.250 Da");
    EXPECT_TRUE(ok->isEnabled());
  }
  // Runs for both outcomes: after a refusal the task goes ahead with the restored width, so the
  // record reads ± 0.250 Da.
  ASSERT_TRUE(runOk(dialog));
  EXPECT_EQ(recordedIntervalWidth(), c.recorded);
}

// The same characters are judged by the locale: "0,05" is a number in German and refused in the C
// locale, and "0.05" is the other way round. "1,000" and "1.000" are refused where the mark is a
// group separator, so they become neither one nor a thousand.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleBaseTypedIntervalWidth,
    testing::Values(
        TypedIntervalWidthCase{"CommaBeforeHundredths", false, "0,05", "± 0,05 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"CommaBeforeTenths", false, "0,6", "± 0,6 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"CommaInAnExponent", false, "1,5e-3", "± 1,5e-3 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"ThousandsSeparator", false, "1,000", "± 1,000 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"Negative", false, "-1", "± -1 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"Point", false, "0.05", "± 0.05 Da", "± 0.050 Da"},
        TypedIntervalWidthCase{"GermanComma", true, "0,05", "± 0,05 Da", "± 0.050 Da"},
        TypedIntervalWidthCase{"GermanPoint", true, "0.05", "± 0.05 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"GermanThousandsSeparator", true, "1.000", "± 1.000 Da", "± 0.250 Da"},
        TypedIntervalWidthCase{"GermanNegative", true, "-1", "± -1 Da", "± 0.250 Da"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NormalizationCase {
  const char* name;
  const char* chosen;  // "": the entry "No Normalization"
  const char* recorded;
};

class ModuleBaseNormalization : public ModuleBaseTest, public testing::WithParamInterface<NormalizationCase> {};

TEST_P(ModuleBaseNormalization, TheChoiceReachesTheRecordAndTheTask) {
  const auto& param = GetParam();
  // The group starts with RMS, which neither case expects in the end, so a choice that did not
  // reach the task could not pass unnoticed.
  model_.getSpectraGroupModel().setNormalization(rms_);
  ModuleSegmentation dialog(&model_, nullptr);
  fillSegmentation(dialog);
  auto& box = child<StorageObjectComboBox>(dialog, "normalizationBox");
  EXPECT_EQ(box.getText(), "RMS") << "the spectra group's normalisation comes first";
  choose(box, param.chosen);
  EXPECT_EQ(box.getText(), *param.chosen ? param.chosen : "No Normalization");

  const auto task = runOk(dialog);
  ASSERT_TRUE(task);
  const auto& normalization = std::dynamic_pointer_cast<ModuleTask>(task)->getNormalization();
  const auto results = objectsNamed("seg");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->getMetaValue("Tool/Parameters/Normalization"), param.recorded);
  if (*param.chosen) {
    ASSERT_TRUE(normalization);
    EXPECT_EQ(normalization->getId(), tic_->getId());
    // The task's normalisation belongs to its snapshot and not to the open project, which is why
    // the line above compares ids and not pointers.
    EXPECT_EQ(normalization->getStorage(), std::dynamic_pointer_cast<ModuleTask>(task)->getSnapshot());
    EXPECT_EQ(results[0]->getMetaValue("Tool/Input Data/NormalizationID"), tic_->getId());
  } else {
    EXPECT_EQ(normalization, nullptr);
    // Without a normalisation the id entry is missing altogether, while the parameter is still
    // recorded, as "none".
    EXPECT_FALSE(results[0]->hasMetaValue("Tool/Input Data/NormalizationID"));
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleBaseNormalization,
                         testing::Values(NormalizationCase{"None", "", "none"}, NormalizationCase{"Tic", "TIC", "TIC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleBaseTest, HiddenRowsWriteNothingYetTheTaskGetsTheirValues) {
  model_.setIntervalWidth({0.5, ms::QuantityUnit::DALTON});
  model_.getSpectraGroupModel().setNormalization(rms_);
  TestModule dialog(&model_);
  // With both of its rows hidden the parameters group has nothing left to show and disappears as a
  // whole, which is checked below.
  dialog.setNormalizationVisible(false);
  dialog.setIntervalWidthVisible(false);
  show(dialog);
  EXPECT_FALSE(child<StorageObjectComboBox>(dialog, "normalizationBox").isVisible());
  EXPECT_FALSE(child<QGroupBox>(dialog, "parametersGroupBox").isVisible()) << "nothing is left in it";
  typeResultName(dialog, "hidden");

  const auto task = runOk(dialog);
  ASSERT_TRUE(task);
  const auto record = recordOf(task);
  EXPECT_EQ(value(record, "Tool/Parameters/Normalization"), "<absent>");
  EXPECT_EQ(value(record, "Tool/Input Data/NormalizationID"), "<absent>");
  EXPECT_EQ(value(record, "Tool/Parameters/Interval Width"), "<absent>");
  const auto& moduleTask = *std::dynamic_pointer_cast<ModuleTask>(task);
  // The record is silent about the hidden rows, yet the task must have the model's values: RMS
  // from the spectra group and the full width of 0.5 Da.
  ASSERT_TRUE(moduleTask.getNormalization());
  EXPECT_EQ(moduleTask.getNormalization()->getId(), rms_->getId());
  EXPECT_EQ(moduleTask.getIntervalWidth(), (ms::Quantity{0.5, ms::QuantityUnit::DALTON}));
  EXPECT_EQ(moduleTask.getSpectraGroup()->getId(), storage_->getSpectraGroups()->getId());
  EXPECT_EQ(moduleTask.getResultName(), "hidden");
}

TEST_F(ModuleBaseTest, TheProcessingModeIsRecordedAsMeanOrMaximum) {
  for (const auto& [mode, word] : {std::pair{ms::pipeline::IntervalProcessingMode::MEAN, "Mean"},
                                   std::pair{ms::pipeline::IntervalProcessingMode::MAXIMUM, "Maximum"}}) {
    // The mode is set before each new dialog is made. Running through both words shows that the
    // record follows the model and is not a fixed text.
    model_.setIntervalProcessingMode(mode);
    TestModule dialog(&model_);
    show(dialog);
    typeResultName(dialog, "mode");
    const auto task = runOk(dialog);
    ASSERT_TRUE(task);
    EXPECT_EQ(value(recordOf(task), "Tool/Parameters/Interval processing mode"), word);
  }
}

// The rows of the tag editor's pop-up, opened as a user opens it.
QListWidget& moduleBaseTagRows(QDialog& dialog) {
  auto* editor = dialog.findChild<TagLineEdit*>("tagEditor");
  auto* button = editor->findChild<QToolButton*>("addButton");
  // The button is clicked only while the pop-up is closed, so the function can be called again
  // with the list already open.
  if (!editor->getPopup().isVisible()) QTest::mouseClick(button, Qt::LeftButton);
  return *editor->getPopup().findChild<QListWidget*>();
}

void moduleBaseClickTagBox(QListWidget& rows, const QString& name) {
  const auto items = rows.findItems(name, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << name.toStdString();
  const QRect rect = rows.visualItemRect(items[0]);
  const int box = rows.style()->pixelMetric(QStyle::PM_IndicatorWidth);
  // Aims at the check box and not at the name: half the indicator's width plus 2 pixels from the
  // left edge of the row, so 13 / 2 + 2 = 8 pixels for an indicator 13 pixels wide.
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + box / 2 + 2, rect.center().y()));
}

TEST_F(ModuleBaseTest, CheckedTagsAreRecordedInAscendingOrderAndNewTagsReachTheProject) {
  {
    StorageDictionary dictionary(storage_);
    // Goes on until the next free id is 8 and names each tag it adds after its id, so that the row
    // "Tag 7" is known to be the tag with id 7.
    while (dictionary.getNextId() <= 7) {
      auto& tag = dictionary.addTag("x");
      tag.setName("Tag " + std::to_string(tag.getId()));
    }
    // The tags must be saved before the dialog is made, because the dialog reads them from the
    // project and not from this local dictionary.
    dictionary.save();
  }
  TestModule dialog(&model_);
  show(dialog);
  typeResultName(dialog, "tagged");
  QListWidget& rows = moduleBaseTagRows(dialog);
  // 7 is checked before 3, so the recorded "3,7,8" can only come from sorting and not from the
  // order of the clicks.
  moduleBaseClickTagBox(rows, "Tag 7");
  moduleBaseClickTagBox(rows, "Tag 3");
  // A new tag, named in the list.
  QTest::mouseClick(dialog.findChild<TagLineEdit*>()->getPopup().findChild<QToolButton*>("editButton"), Qt::LeftButton);
  // The name field of the new tag has the focus at this point, so the keys go to the focus widget;
  // Return ends the naming.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "Fresh");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // A click beside the pop-up closes it.
  QTest::mouseClick(&dialog.findChild<TagLineEdit*>()->getPopup(), Qt::LeftButton, Qt::NoModifier, QPoint(-10, -10));
  ASSERT_FALSE(dialog.findChild<TagLineEdit*>()->getPopup().isVisible());

  const auto task = runOk(dialog);
  ASSERT_TRUE(task);
  // The dictionary is read anew from the storage, so the new tag is found only if the dialog has
  // saved it there.
  StorageDictionary stored(storage_);
  // -1 stays if no tag has the name, and the comparison with 8 then fails.
  std::int32_t fresh = -1;
  for (const auto& tag : stored.getTags()) {
    if (tag.getName() == "Fresh") fresh = tag.getId();
  }
  EXPECT_EQ(fresh, 8) << "the new tag, with the next id, is in the project's dictionary";
  EXPECT_EQ(value(recordOf(task), "Tags"), "3,7,8") << "it was checked when it was made";
}

TEST_F(ModuleBaseTest, WithoutCheckedTagsTheModulesTagsEntryGoes) {
  TestModule dialog(&model_);
  // The module's own record brings a "Tags" entry. The dialog's editor has the last word on that
  // key: with nothing checked the entry is removed, while the module's other values stay as they
  // are.
  dialog.build = [](const std::shared_ptr<ms::IStorage>& storage) {
    auto* task = new TestModuleTask(storage, {});
    ms::MetaInformation record;
    record.setValue("Tags", "1");
    record.setValue("Tool/Parameters/Answer", "42");
    task->setMetaInformation(record);
    return task;
  };
  show(dialog);
  typeResultName(dialog, "untagged");
  const auto task = runOk(dialog);
  ASSERT_TRUE(task);
  EXPECT_EQ(value(recordOf(task), "Tags"), "<absent>");
  EXPECT_EQ(value(recordOf(task), "Tool/Parameters/Answer"), "42");
}

class ModuleBaseResultName : public ModuleBaseTest, public testing::WithParamInterface<const char*> {};

TEST_P(ModuleBaseResultName, ABlankNameIsFramedInRedUntilANameIsGiven) {
  ModuleSegmentation dialog(&model_, nullptr);
  show(dialog);
  auto& name = child<QLineEdit>(dialog, "saveNameBox");
  // Gives the field a style of its own, so the test can tell whether the earlier style is restored
  // or the red frame is merely cleared.
  name.setStyleSheet("color: navy;");
  typeResultName(dialog, GetParam());
  pressOk(dialog);
  EXPECT_EQ(name.styleSheet(),
            "#saveNameBox {border-style: solid; border-width: 3px; border-color: red;}#saveNameBox *{margin: 3px;}");
  // A missing name is reported by the frame alone: no message box opens and no task is scheduled.
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_TRUE(dialog.isVisible());

  typeResultName(dialog, "seg");
  pressOk(dialog);  // now the missing region is framed instead
  // The style from before the frame is back, character for character.
  EXPECT_EQ(name.styleSheet(), "color: navy;");
  EXPECT_THAT(child<RegionTreeWidget>(dialog, "regionTree").styleSheet().toStdString(),
              testing::StartsWith("#regionTree {border-style: solid;"));
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
}

// The names come from the index, because the parameters themselves, empty or blank, cannot be part
// of a test's name.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleBaseResultName, testing::Values("", "   "),
                         [](const auto& info) { return info.index == 0 ? std::string("Empty") : std::string("Blank"); });

TEST_F(ModuleBaseTest, AValidationErrorIsShownAndTheDialogKeepsEveryInput) {
  ModuleSegmentation dialog(&model_, nullptr);
  fillSegmentation(dialog);
  // Only region A is checked, and working on mean spectra takes at least two regions, so this one
  // click makes a complete form invalid.
  clickRadio(child<QRadioButton>(dialog, "meanSpectraButton"));
  prompts_.answer(QMessageBox::Ok);
  pressOk(dialog);
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].kind, ScriptedPrompts::Kind::Critical);
  EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
  EXPECT_EQ(prompts_.asked()[0].text, "Specify at least 2 Regions or work on individual spectra");
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(child<QLineEdit>(dialog, "saveNameBox").text(), "seg");
  EXPECT_EQ(regionNames(child<RegionTreeWidget>(dialog, "regionTree").getCheckedRegions()), std::vector<std::string>{"A"});
  EXPECT_TRUE(child<QRadioButton>(dialog, "meanSpectraButton").isChecked());
  EXPECT_EQ(child<MzRangeSelector>(dialog, "mzRangeSelector").getCurrentObject()->getId(), six_->getId());
}

struct ModuleBaseBuildErrorCase {
  const char* name;
  // Called inside the build hook, where it throws in place of the module's own work.
  std::function<void()> fail;
  const char* boxText;
  const char* logged;  // on the modules' channel; empty for nothing
};

void PrintTo(const ModuleBaseBuildErrorCase& c, std::ostream* out) { *out << c.name; }

class ModuleBaseBuildError : public ModuleBaseTest, public testing::WithParamInterface<ModuleBaseBuildErrorCase> {};

// A full disk where the task's snapshot is written says so and what is kept, the failed write
// in the log; any other error of the library is shown with its text.
TEST_P(ModuleBaseBuildError, IsShownAndNothingIsScheduled) {
  const auto& c = GetParam();
  TestModule dialog(&model_);
  // The exception leaves the build before any task exists, so the dialog has nothing to schedule
  // and only the message box remains to be checked.
  dialog.build = [&c](const std::shared_ptr<ms::IStorage>&) -> ModuleTask* {
    c.fail();
    return nullptr;
  };
  show(dialog);
  typeResultName(dialog, "broken");
  // Capturing starts before the press, so that lines logged while the task is built are not
  // missed.
  LogCapture log;
  prompts_.answer(QMessageBox::Ok);
  pressOk(dialog);
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].kind, ScriptedPrompts::Kind::Critical);
  EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
  EXPECT_EQ(prompts_.asked()[0].text.toStdString(), c.boxText);
  EXPECT_TRUE(prompts_.asked()[0].detailedText.isEmpty());
  // Contains allows other lines beside the expected one; with an empty text the log is not checked
  // at all.
  if (*c.logged) EXPECT_THAT(log.messages("Modules"), testing::Contains(std::string(c.logged)));
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_TRUE(dialog.isVisible());
}

// The two errors reach the user differently: the library's message is appended to the box's text,
// whereas a full disk gives advice in the box and leaves the technical message to the log.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleBaseBuildError,
    testing::Values(
        ModuleBaseBuildErrorCase{
            "LibraryError", [] { throw ms::storage::hdf5::Hdf5Exception("Unable to open dataset /Regions"); },
            "Error accessing the dataset, is the disk still available and has memory left? Message: Unable to open "
            "dataset /Regions",
            ""},
        ModuleBaseBuildErrorCase{
            "DiskFull",
            [] {
              throw ms::storage::hdf5::DiskFullException(
                  "HDF5File : Cannot finish writing: Cannot write /data/p.tvl.journal: No space left on device");
            },
            "The task cannot start: the disk that holds the project is full. The project is kept as it was last "
            "saved. Free some space on the disk and start the task again.",
            "Cannot prepare the task, the disk is full: HDF5File : Cannot finish writing: Cannot write "
            "/data/p.tvl.journal: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame's normalisation, or the module's m/z range.
class ModuleBaseDeletedChoice : public ModuleBaseTest, public testing::WithParamInterface<const char*> {};

TEST_P(ModuleBaseDeletedChoice, IsRefusedByNameWhenTheTaskIsBuilt) {
  ModuleSegmentation dialog(&model_, nullptr);
  fillSegmentation(dialog);
  // TIC is chosen in both cases. When "Six" is removed, the normalisation is still there, so the
  // message has to name the m/z range.
  choose(child<StorageObjectComboBox>(dialog, "normalizationBox"), "TIC");
  // The object is removed after it was chosen and before OK, so the dialog still holds it while
  // the project no longer does. The cast gives both branches a common type, which the conditional
  // needs.
  storage_->removeObject(std::string(GetParam()) == "TIC" ? static_cast<ms::StorageObject&>(*tic_) : *six_);
  prompts_.answer(QMessageBox::Ok);
  pressOk(dialog);
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
  EXPECT_EQ(prompts_.asked()[0].text,
            QString("The chosen object %1 is no longer part of the project").arg(GetParam()));
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleBaseDeletedChoice, testing::Values("TIC", "Six"),
                         [](const auto& info) { return std::string(info.param); });

// Notes what the user sees of the preparation dialog while the task is built, then lets the build go on.
class ModuleBasePreparationWatcher : public QObject {
public:
  // The build sets the promise behind started and the watcher sets release. The latter is held by
  // reference, so it must outlive the watcher.
  ModuleBasePreparationWatcher(std::shared_future<void> started, std::promise<void>& release)
      : started_(std::move(started)), release_(release) {
    // Installed on the application, because the progress dialog is made by the code under test and
    // cannot be reached beforehand.
    qApp->installEventFilter(this);
  }
  ~ModuleBasePreparationWatcher() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<ProgressReportDialog*>(watched);
    // Only the first Show of a progress dialog without a parent counts. The flag matters because a
    // promise can be set only once: a second set_value would throw.
    if (event->type() != QEvent::Show || !dialog || dialog->parent() || seen_) return false;
    seen_ = true;
    // Queued so that the wait starts after the Show event has been delivered; waiting inside the
    // filter would hold up the dialog that is to be observed.
    QMetaObject::invokeMethod(
        this,
        [this, dialog] {
          // The build runs on its own thread, which needs nothing of this one to get there.
          started_.wait();
          QCoreApplication::processEvents();  // the status it reported before
          visible_ = dialog->isVisible();
          text_ = dialog->labelText();
          // Visibility and text are read before this line, since the build may finish right after
          // it and the dialog may close.
          release_.set_value();
        },
        Qt::QueuedConnection);
    // Passes the event on, so that watching does not change what the dialog does.
    return false;
  }

  bool visible_ = false;
  QString text_;

private:
  std::shared_future<void> started_;
  std::promise<void>& release_;
  bool seen_ = false;
};

TEST_F(ModuleBaseTest, TheTaskIsBuiltUnderPreparingTaskAndNamedByTitleAndResult) {
  // Two promises make the threads take turns: the build sets started and waits for release, while
  // the watcher waits for started, reads the dialog and then sets release. Thus the dialog is
  // looked at while the build is certainly still running. Both promises are declared before the
  // watcher and the dialog that refer to them.
  std::promise<void> started;
  std::promise<void> release;
  // Shared, since a plain future cannot be captured by copy, as the build below does.
  const std::shared_future<void> released = release.get_future().share();
  ModuleBasePreparationWatcher watcher(started.get_future().share(), release);
  TestModule dialog(&model_);
  dialog.build = [&started, released](const std::shared_ptr<ms::IStorage>& storage) {
    started.set_value();
    released.wait();
    return new TestModuleTask(storage, {});
  };
  show(dialog);
  typeResultName(dialog, "seg1");
  const auto task = runOk(dialog);
  ASSERT_TRUE(task);
  EXPECT_TRUE(watcher.visible_);
  EXPECT_EQ(watcher.text_, "Preparing task");
  EXPECT_EQ(task->getName(), "Test Tool (seg1)");
  EXPECT_FALSE(dialog.isVisible()) << "closed after its task";
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ModuleBaseTest, KeepThisWindowOpenSchedulesATaskPerOk) {
  TestModule dialog(&model_);
  show(dialog);
  typeResultName(dialog, "again");
  QTest::mouseClick(&child<QCheckBox>(dialog, "keepOpenCheckBox"), Qt::LeftButton);
  // The dialog stays open with its input in place, so the second OK needs no new name.
  ASSERT_TRUE(runOk(dialog));
  ASSERT_TRUE(runOk(dialog));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(tasks_.scheduled().size(), 2u);
  // Each press has built a task of its own; the first one is not scheduled again.
  EXPECT_NE(tasks_.scheduled()[0], tasks_.scheduled()[1]);
  // Taking the check mark away while the dialog is open is enough: the box is judged at each OK,
  // so the third run closes the dialog.
  QTest::mouseClick(&child<QCheckBox>(dialog, "keepOpenCheckBox"), Qt::LeftButton);
  ASSERT_TRUE(runOk(dialog));
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ModuleBaseTest, RegionsAreRecordedWithTheirHashesAndTheRegionsCarryingAValue) {
  // A second carrier of "Tumour", beside A.
  const auto d = storage_->getRootRegion()->createSubRegion("D", ms::SpotList({99}));
  ASSERT_TRUE(tumour_->addRegion(d));
  ms::MetaInformation record;
  // The keys are written below the group that is entered here, so entry "2" ends up as "Tool/Input
  // Data/2".
  record.enterGroup("Tool");
  record.enterGroup("Input Data");
  // Numbering starts at the last argument, and each place in the list uses up a number: A gets 2,
  // the null region 3 and Tumour 4.
  const auto added = ModuleBase::addRegionsToMetaInformation(record, {a_, nullptr, tumour_}, 2);
  const auto& values = added.getValues();
  EXPECT_EQ(values.at("Tool/Input Data/2"), a_->getId());
  EXPECT_EQ(values.at("Tool/Input Data/RegionHashes/2"), a_->getHash());
  EXPECT_EQ(values.count("Tool/Input Data/3"), 0u) << "the null region keeps its number";
  EXPECT_EQ(values.at("Tool/Input Data/4"), tumour_->getId());
  EXPECT_EQ(values.at("Tool/Input Data/RegionHashes/4"), tumour_->getHash());
  // Collected in a set, because the test does not fix which of the two carriers comes first.
  const std::set<std::string> carriers{values.at("Tool/Input Data/Linked regions from attributes/4/0"),
                                       values.at("Tool/Input Data/Linked regions from attributes/4/1")};
  EXPECT_EQ(carriers, (std::set<std::string>{a_->getId(), d->getId()}));
  EXPECT_EQ(values.count("Tool/Input Data/Linked regions from attributes/4/2"), 0u);
  // A is a plain region and not an attribute value, so it has a hash but no linked regions.
  EXPECT_EQ(values.count("Tool/Input Data/Linked regions from attributes/2/0"), 0u);

  // An attribute links the regions of each of its values in turn (the values in the project's order).
  const auto attribute =
      ModuleBase::addRegionsToMetaInformation(record, {std::static_pointer_cast<ms::AbstractRegion>(tissue_)}, 1)
          .getValues();
  // Only A and D carry "Tumour", so B must come from another value of the attribute. at() throws
  // if one of the three indices is missing.
  std::set<std::string> linked;
  for (const char* index : {"0", "1", "2"}) {
    linked.insert(attribute.at(std::string("Tool/Input Data/Linked regions from attributes/1/") + index));
  }
  EXPECT_EQ(linked, (std::set<std::string>{a_->getId(), b_->getId(), d->getId()}));
}

TEST_F(ModuleBaseTest, EveryRecordIsLoggedLineByLineOnTheModulesChannel) {
  // Half of this width, 0.0625, needs four decimals, so the log line shows the recorded value and
  // not the rounded text of the box.
  model_.setIntervalWidth({0.125, ms::QuantityUnit::PERCENT});
  TestModule dialog(&model_);
  dialog.build = [](const std::shared_ptr<ms::IStorage>& storage) {
    auto* task = new TestModuleTask(storage, {});
    ms::MetaInformation record;
    // Entered before the input data although the log lists it after them, which shows that the
    // order there comes from the keys.
    record.setValue("Tool/Parameters/Answer", "42");
    record.setValue("Tool/Input Data/1", "x");
    task->setMetaInformation(record);
    return task;
  };
  show(dialog);
  typeResultName(dialog, "logged");
  // The expected list is exact, so capturing begins only here, once the dialog is shown and
  // filled.
  LogCapture log;
  ASSERT_TRUE(runOk(dialog));
  // Top-level keys first (none here), then each group's name and its own lines, in key order.
  EXPECT_THAT(log.messages("Modules"),
              ElementsAre("Tool", "Name: Test Tool", "Input Data", "1: x", "Parameters", "Answer: 42",
                          "Interval Width: ± 0.0625 %", "Interval processing mode: Maximum", "Normalization: none"));
}

TEST_F(ModuleBaseTest, TheRegionsShownInTheViewsAreBold) {
  for (const auto& region : {a_, b_}) model_.getRegions().add()->setRegion(region);
  // The expected ids are read back from the model and not written down as A and B, because the
  // model may already show other regions.
  std::set<std::string> shown;
  for (int i = 0; i < static_cast<int>(model_.getRegions().size()); ++i) {
    // An entry without a region is left out, as it has no row that could be bold.
    if (const auto region = model_.getRegions().at(i)->getRegion()) shown.insert(region->getId());
  }
  ModuleSegmentation dialog(&model_, nullptr);
  show(dialog);
  const QAbstractItemModel& rows = *child<RegionTreeWidget>(dialog, "regionTree").getModel();
  for (const char* name : {"A", "B", "C", "E"}) {
    const QModelIndex row = regionTreeRow(rows, name);
    ASSERT_TRUE(row.isValid()) << name;
    const bool bold = row.data(Qt::FontRole).value<QFont>().weight() == 75;
    // Checks both directions: a region that is shown must be bold, and one that is not shown must
    // not be.
    EXPECT_EQ(bold, shown.count(row.data(ObjectIdRole).toString().toStdString()) == 1) << name;
  }
  // Without this the loop could pass with an empty set and no bold row at all.
  EXPECT_TRUE(shown.count(a_->getId()) && shown.count(b_->getId()));
}

}  // namespace
}  // namespace tavri::test
