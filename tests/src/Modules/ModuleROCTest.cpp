/*
 * Operates the ROC dialog, which compares the spectra of two classes of regions, and checks its
 * widgets, its refusals, the record of the scheduled task and the stored values. The fixture's
 * fill shows the dialog, names the result "roc", checks regions in the two class tabs and chooses
 * an optional range. Tests of the record read it from the task through scheduledRecord, while the
 * last test runs the task, reopens the project and reads the stored object. Regions of a given
 * size come from addRegion and must exist before fill checks them.
 */
#include "src/Modules/ModuleROC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/src/Modules/ClassModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

class ModuleROCTest : public ClassModuleTestProject {
protected:
  ClassCreationTabWidget& classes() { return classTabs(dialog_); }
  QComboBox& processingBox() { return child<QComboBox>(dialog_, "processingModeBox"); }
  QSpinBox& subsetBox() { return child<QSpinBox>(dialog_, "subsetSizeBox"); }
  MzRangeSelector& selector() { return child<MzRangeSelector>(dialog_, "mzRangeSelector"); }
  /// Named "roc", the classes checked, the range chosen (none for an empty name).
  void fill(const std::vector<QString>& one, const std::vector<QString>& two, const QString& range = "") {
    show(dialog_);
    typeResultName(dialog_, "roc");
    // An empty list leaves its class without regions, which the refusal and cap tests rely on.
    if (!one.empty()) checkInClass(classes(), 0, one);
    if (!two.empty()) checkInClass(classes(), 1, two);
    if (!range.isEmpty()) choose(selector(), range);
  }
  void typeSubsetSize(int size) {
    ASSERT_TRUE(subsetBox().isEnabled() && subsetBox().isVisible());
    // Selecting the old number first lets the typed digits replace it; the suffix is not part of
    // the selection. The box does not take a number above its maximum, so a size beyond the cap
    // fails at the last check.
    subsetBox().selectAll();
    QTest::keyClicks(&subsetBox(), QString::number(size));
    ASSERT_EQ(subsetBox().value(), size);
  }
  /// A region of the first `spots` spots of the half.
  void addRegion(const std::string& name, std::uint64_t spots, bool left) {
    std::vector<std::uint64_t> list;
    // Spots are numbered row by row, so the remainder by kSide is the column. On a grid of side 4,
    // three spots of the left half would be 0, 1 and 4, and of the right half 2, 3 and 6. Counting
    // starts at spot 0 for every region, so regions of one half overlap: the smaller lies inside
    // the larger. A half with too few spots gives a smaller region.
    for (std::uint64_t spot = 0; spot < kSide * kSide && list.size() < spots; ++spot) {
      if ((spot % kSide < kSide / 2) == left) list.push_back(spot);
    }
    storage_->getRootRegion()->createSubRegion(name, ms::SpotList(list));
  }
  /// The record of the task OK scheduled (whatever its run did).
  ms::MetaInformation scheduledRecord() {
    // Without a task the record is empty, so the comparisons in the test fail instead of a null
    // pointer being followed.
    const auto task = run(dialog_);
    return task ? task->getMetaInformation() : ms::MetaInformation();
  }

  // Built with the fixture, before SetUp runs, and destroyed before the inherited model it points
  // to.
  ModuleROC dialog_{&model_, nullptr};
};

TEST_F(ModuleROCTest, OpensWithTwoFixedClassesAndAllSpectra) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Find Discriminative m/z Values (ROC)");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2"}));
  EXPECT_FALSE(classes().widget(0)->findChild<QLineEdit*>("classNameLineEdit")->isVisible());
  EXPECT_TRUE(child<QRadioButton>(dialog_, "singleSpectraRadioButton").isChecked());
  EXPECT_EQ(processingBox().currentText(), "All");
  EXPECT_TRUE(processingBox().isEnabled());
  // The size matters only for a random subset, so it is disabled while "All" is chosen, though it
  // already holds its default.
  EXPECT_FALSE(subsetBox().isEnabled());
  EXPECT_EQ(subsetBox().value(), 100);
  EXPECT_EQ(subsetBox().maximum(), 1000000);
  EXPECT_EQ(subsetBox().suffix(), " Spectra");
  EXPECT_EQ(selector().getText(), " < None >");
}

TEST_F(ModuleROCTest, TheSubsetRowsFollowTheSpectra) {
  show(dialog_);
  chooseItem(processingBox(), "Random subset");
  EXPECT_TRUE(subsetBox().isEnabled());
  for (const char* button : {"meanSpectraRadioButton", "skylineSpectraRadioButton"}) {
    clickRadio(dialog_, button);
    EXPECT_FALSE(processingBox().isEnabled()) << button;
    EXPECT_FALSE(subsetBox().isEnabled()) << button;
  }
  // The processing mode stayed at "Random subset" while its box was disabled, so going back to
  // individual spectra enables both rows again.
  clickRadio(dialog_, "singleSpectraRadioButton");
  EXPECT_TRUE(processingBox().isEnabled());
  EXPECT_TRUE(subsetBox().isEnabled());
  chooseItem(processingBox(), "All");
  EXPECT_FALSE(subsetBox().isEnabled());
  // The same round trip with "All" chosen: the return must enable the mode but not the size.
  clickRadio(dialog_, "meanSpectraRadioButton");
  clickRadio(dialog_, "singleSpectraRadioButton");
  EXPECT_TRUE(processingBox().isEnabled());
  EXPECT_FALSE(subsetBox().isEnabled());
}

TEST_F(ModuleROCTest, TheSubsetIsCappedByTheSmallerClass) {
  addRegion("N30", 30, true);
  addRegion("N50", 50, true);
  addRegion("N40", 40, false);
  fill({"N30", "N50"}, {});
  EXPECT_EQ(subsetBox().maximum(), 1000000) << "an empty class leaves the cap";
  // Class 1 has 30 + 50 = 80 spots counted by region and class 2 has 40, so the cap is 40 and the
  // default of 100 is pulled down to it.
  checkInClass(classes(), 1, {"N40"});
  EXPECT_EQ(subsetBox().maximum(), 40);
  EXPECT_EQ(subsetBox().value(), 40);
  // A second click on the same region unchecks it, so class 2 is empty again and the cap of 40
  // stays.
  checkInClass(classes(), 1, {"N40"});
  EXPECT_EQ(subsetBox().maximum(), 40) << "an empty class leaves the cap";
}

struct RocRefusalCase {
  const char* name;
  std::vector<QString> one;
  std::vector<QString> two;
  const char* error;
};

class ModuleROCRefusal : public ModuleROCTest, public testing::WithParamInterface<RocRefusalCase> {};

TEST_P(ModuleROCRefusal, NamesTheClassWithoutRegions) {
  fill(GetParam().one, GetParam().two);
  expectRefusal(dialog_, GetParam().error);
}

// With both classes empty the message names Class 1 only, so the classes are checked in order and
// the first gap is reported.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleROCRefusal,
                         testing::Values(RocRefusalCase{"NoFirst", {}, {"R1"}, "Specify Regions for Class 1"},
                                         RocRefusalCase{"NoSecond", {"L1"}, {}, "Specify Regions for Class 2"},
                                         RocRefusalCase{"None", {}, {}, "Specify Regions for Class 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleROCTest, AnEmptyRangeIsFramed) {
  fill({"L1"}, {"R1"}, "Empty");
  pressOk(dialog_);
  // The refusal shows in the dialog alone: no task is scheduled and no message box is opened.
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_EQ(selector().styleSheet(), redFrame("mzRangeSelector"));
  // Said in words too: "Empty" is chosen, it is not missing.
  const QString said = "The chosen \"m/z Intervals (optional)\" hold no interval: choose others";
  EXPECT_EQ(selector().toolTip(), said);
  auto& line = child<QLabel>(dialog_, "invalidInputLabel");
  EXPECT_TRUE(line.isVisible() && line.height() > 0);
  EXPECT_EQ(line.text(), said);

  // A good choice and OK again: the frame and the words go.
  choose(selector(), "Six");
  pressOk(dialog_);
  // One task in total, which also confirms that the first press scheduled none.
  EXPECT_EQ(tasks_.scheduled().size(), 1u);
  EXPECT_NE(selector().toolTip(), said);
  EXPECT_TRUE(line.text().isEmpty());
}

TEST_F(ModuleROCTest, RecordsTheRandomSubsetOnlyForIndividualSpectra) {
  // Classes of more than 250 spots, counted region by region.
  std::vector<QString> left;
  // Six regions of 50 spots give 300 per class when counted by region, enough for a subset of 250.
  // The six of one side hold the same 50 spots, so a count of distinct spots would cap the size at
  // 50 and typing 250 would fail.
  std::vector<QString> right;
  for (int i = 0; i < 6; ++i) {
    addRegion("W" + std::to_string(i), 50, true);
    addRegion("V" + std::to_string(i), 50, false);
    left.push_back(QString("W%1").arg(i));
    right.push_back(QString("V%1").arg(i));
  }
  fill(left, right, "Threshold");
  // The dialog has to stay open, because the same one is run three times with different settings.
  auto& keepOpen = child<QCheckBox>(dialog_, "keepOpenCheckBox");
  ASSERT_TRUE(keepOpen.isVisible());
  QTest::mouseClick(&keepOpen, Qt::LeftButton, Qt::NoModifier, QPoint(6, keepOpen.height() / 2));
  ASSERT_TRUE(keepOpen.isChecked());
  chooseItem(processingBox(), "Random subset");
  typeSubsetSize(250);
  auto record = scheduledRecord();
  EXPECT_EQ(record.getValue("Tool/Parameters/Spectrum mode"), "Random subset of 250 spectra per class");
  EXPECT_EQ(record.getValue("Tool/Parameters/MzRange threshold"), "0.5");
  EXPECT_EQ(record.getValue("Tool/Parameters/MzRange threshold mode"), "Upper");
  EXPECT_EQ(record.getValue("Tool/Input Data/mz intervals"), threshold_->getId());
  EXPECT_EQ(record.getValue("DataDescription"), "AUC");
  EXPECT_TRUE(record.hasGroup("Tool")) ;
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NE(record.getValue("Tool/Input Data/Class 1/" + std::to_string(i)), "") << i;
    EXPECT_NE(record.getValue("Tool/Input Data/Class 2/" + std::to_string(i)), "") << i;
  }

  // The size of 250 and the random mode are still set in the disabled boxes, yet must not appear
  // in the record.
  clickRadio(dialog_, "meanSpectraRadioButton");
  choose(selector(), "Six");
  record = scheduledRecord();
  EXPECT_EQ(record.getValue("Tool/Parameters/Spectrum mode"), "Mean");
  // "Six" has no threshold, so the key must be gone and not carried over from the run before.
  EXPECT_FALSE(record.hasValue("Tool/Parameters/MzRange threshold"));
  clickRadio(dialog_, "skylineSpectraRadioButton");
  choose(selector(), "");
  record = scheduledRecord();
  EXPECT_EQ(record.getValue("Tool/Parameters/Spectrum mode"), "Skyline");
  EXPECT_EQ(record.getValue("Tool/Input Data/mz intervals"), "");
}

TEST_F(ModuleROCTest, StoresTheAreasOfTheIntervals) {
  fill({"L1", "L2"}, {"R1"}, "Six");
  {
    // The block lets go of the task before the project is reopened. The checks after it look their
    // objects up anew.
    const auto task = run(dialog_);
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->callback.hasError());
  }
  reopenAfterTasks();
  const auto found = objectsNamed("roc");
  ASSERT_EQ(found.size(), 1u);
  const auto range = std::dynamic_pointer_cast<ms::ThresholdMzRange>(found[0]);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->getType(), "ThresholdMzRange");
  const auto record = range->getMetaInformation();
  EXPECT_EQ(record.getValue("DataDescription"), "AUC");
  EXPECT_EQ(record.getValue("Tool/Parameters/Spectrum mode"), "All spectra");
  EXPECT_EQ(record.getValue("Tool/Input Data/mz intervals"), objectsNamed("Six").at(0)->getId());
  // The record holds ids; looking one up and comparing the name shows that it leads to the region
  // checked in the second class.
  EXPECT_EQ(storage_->getObject(record.getValue("Tool/Input Data/Class 2/1"))->getName().toString(), "R1");
  EXPECT_NE(record.getValue("Tool/Input Data/Class 1/2"), "");
  const auto values = range->getValues();
  std::vector<double> positions;
  range->getSamplePositions()->getPositions(positions);
  ASSERT_EQ(values.size(), positions.size());
  // Class 1 alone has the peak at m/z 150, class 2 alone the one at m/z 250; the small peak
  // at m/z 200 both have.
  int peaks = 0;
  // Value i belongs to position i. Positions are rounded to whole m/z, so 149.8 would count as
  // 150, and the others are skipped.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double mz = std::round(positions[i]);
    if (mz != 150 && mz != 250 && mz != 200) continue;
    ++peaks;
    // The area is near 1 where class 1 is higher, near 0 where class 2 is higher and about 0.5
    // where they do not differ. That gives 0.9 to 1.0 at m/z 150, 0.1 to 0.9 at 200 and 0.0 to 0.1
    // at 250.
    const double low = mz == 150 ? 0.9 : mz == 200 ? 0.1 : 0.0;  // within [low, high]
    const double high = mz == 150 ? 1.0 : mz == 200 ? 0.9 : 0.1;
    EXPECT_TRUE(values[i] >= low && values[i] <= high) << mz << ": " << values[i];
  }
  // Skipped positions are not checked, so without this count a result lacking one of the peaks
  // would pass.
  EXPECT_EQ(peaks, 3);
}

}  // namespace
}  // namespace tavri::test
