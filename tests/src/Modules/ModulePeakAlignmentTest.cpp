/*
 * Operates the peak alignment dialog through its widgets and checks either its refusal or the m/z
 * range the started task stores. Ranges a test adds itself go into the storage first; fill then
 * shows the dialog, types the name "aligned", checks the regions and chooses a range by its name.
 * After that OK is pressed expecting a refusal, or the task runs and aligned looks the result up
 * by the same name. Results are judged by the centres of their intervals and by the record of
 * inputs and parameters they carry.
 */
#include "src/Modules/ModulePeakAlignment.h"

#include <QRadioButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/MzRangeModel.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tests/src/Modules/ModuleDialogTest.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ModulePeakAlignmentTest : public ModuleDialogTest<ModulePeakAlignment> {
protected:
  RegionTreeWidget& tree() { return child<RegionTreeWidget>("regionTree"); }
  MzRangeSelector& selector() { return child<MzRangeSelector>("mzRangeSelector"); }
  /// Named "aligned", the regions checked, the range chosen.
  void fill(const std::vector<QString>& regions, const QString& range) {
    show(dialog_);
    typeResultName(dialog_, "aligned");
    for (const auto& region : regions) checkRegion(tree(), region);
    choose(selector(), range);
  }
  /// The stored range "aligned", none when the task stored nothing.
  std::shared_ptr<ms::MzRange> aligned() const {
    // The storage is asked of the model at the call, so the lookup also works in the test that
    // opens another project before it fills the dialog.
    for (const auto& range : model_.getStorage()->getMzRanges()) {
      if (range->getName().toString() == "aligned") return range;
    }
    return nullptr;
  }
  static std::vector<double> centres(const ms::MzRange& range) {
    std::vector<double> found;
    // An interval from 148 to 149 has the centre 148.5; for one of zero width the centre is the
    // position itself.
    for (const auto& interval : range.getIntervals()) found.push_back((interval.lower() + interval.upper()) / 2);
    return found;
  }
};

TEST_F(ModulePeakAlignmentTest, OffersTheRangesAboveTheNormalizationWithTheShownOneChosen) {
  model_.getMzRangeModel().setMzRange(six_);
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Move Peaks to Local Max");
  auto& normalization = child<StorageObjectComboBox>("normalizationBox");
  ASSERT_TRUE(selector().isVisible() && selector().height() > 0);
  ASSERT_TRUE(normalization.isVisible());
  // Both corners are mapped into the dialog's coordinates, as positions relative to different
  // parents could not be compared. The smaller y is higher up.
  EXPECT_LT(selector().mapTo(&dialog_, QPoint()).y(), normalization.mapTo(&dialog_, QPoint()).y());
  ASSERT_TRUE(selector().getCurrentObject());
  EXPECT_EQ(selector().getCurrentObject()->getId(), six_->getId());
  EXPECT_TRUE(child<QRadioButton>("meanSpectrumButton").isChecked());
  EXPECT_TRUE(tree().isVisible() && tree().height() > 0);
  choose(selector(), "");
  EXPECT_EQ(selector().getCurrentObject(), nullptr) << "the empty entry is offered";
}

// What to fill in and how the dialog must object. Each case sets exactly one of error and framed:
// a message to expect, or the object name of the widget to be marked. The other stays null.
struct PeakAlignmentRefusalCase {
  const char* name;
  std::vector<QString> regions;
  const char* range;
  const char* error;
  const char* framed;
};

class ModulePeakAlignmentRefusal : public ModulePeakAlignmentTest,
                                   public testing::WithParamInterface<PeakAlignmentRefusalCase> {};

TEST_P(ModulePeakAlignmentRefusal, RefusesAndKeepsTheDialogOpen) {
  fill(GetParam().regions, GetParam().range);
  pressOkExpectingRefusal(GetParam().error, GetParam().framed);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModulePeakAlignmentRefusal,
    testing::Values(PeakAlignmentRefusalCase{"NoRegion", {}, "Six", nullptr, "regionTree"},
                    // C lies inside A: related regions are two all the same.
                    PeakAlignmentRefusalCase{"TwoRegions", {"B", "C"}, "Six", "Specify a single Region", nullptr},
                    PeakAlignmentRefusalCase{"NoRange", {"A"}, "", nullptr, "mzRangeSelector"},
                    PeakAlignmentRefusalCase{"EmptyRange", {"A"}, "Empty", "Specified m/z intervals are empty", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModulePeakAlignmentTest, MovesTheIntervalsToTheRegionsPeakAndRecordsItsInputs) {
  // A's spectra peak at m/z 150 and 200; the intervals lie beside them.
  storage_->addMzRange({{148.0, 149.0}, {201.0, 202.0}}, ms::ObjectName("Beside"));
  fill({"A"}, "Beside");
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = aligned();
  ASSERT_TRUE(range);
  // The first interval starts with its centre at 148.5 and has to move up by 1.5, the second at
  // 201.5 and has to move down by 1.5. The order of the intervals is checked too.
  EXPECT_THAT(centres(*range), ElementsAre(testing::DoubleNear(150.0, 1e-9), testing::DoubleNear(200.0, 1e-9)));
  // The tops of the peaks (peak mode 0), not whole peaks from valley to valley.
  for (const auto& interval : range->getIntervals()) EXPECT_EQ(interval.lower(), interval.upper());
  EXPECT_EQ(range->getMetaValue("Tool/Name"), "Move Peaks to Local Max");
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Spectrum mode"), "Mean");
  // Inputs are numbered from 1: the range comes first, then the region. The region's hash is filed
  // under the region's own number, 2.
  EXPECT_EQ(range->getMetaValue("Tool/Input Data/1"), objectsNamed("Beside").at(0)->getId());
  EXPECT_EQ(range->getMetaValue("Tool/Input Data/2"), a_->getId());
  EXPECT_EQ(range->getMetaValue("Tool/Input Data/RegionHashes/2"), a_->getHash());
}

TEST_F(ModulePeakAlignmentTest, WidensIntervalsNarrowerThanTheWidthBeforeAligning) {
  // No bin lies in [150.6, 150.7]; widened to 1 Da about its centre it holds m/z 151, on the
  // flank of A's peak at 150.
  storage_->addMzRange({{150.6, 150.7}}, ms::ObjectName("Narrow"));
  // The width belongs to the model, not to a field filled in here, and is set before the dialog is
  // shown. The centre is 150.65, so 1 Da reaches from 150.15 to 151.15.
  model_.setIntervalWidth({1.0, ms::QuantityUnit::DALTON});
  fill({"A"}, "Narrow");
  ASSERT_TRUE(runFrom<ModuleTask>(dialog_));
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = aligned();
  ASSERT_TRUE(range);
  EXPECT_THAT(centres(*range), ElementsAre(testing::DoubleNear(150.0, 1e-9)));
}

TEST_F(ModulePeakAlignmentTest, AnEmptyResultStoresNothing) {
  // Beyond the spectra, which end at m/z 299.5.
  storage_->addMzRange({{400.0, 401.0}}, ms::ObjectName("Beyond"));
  fill({"A"}, "Beyond");
  const auto task = runFrom<ModuleTask>(dialog_);
  // The dialog accepts this input and a task does exist; it is the run that ends with the error,
  // unlike the refusals above.
  ASSERT_TRUE(task);
  EXPECT_THAT(reports_.errors, ElementsAre("Result is empty"));
  EXPECT_EQ(aligned(), nullptr);
  EXPECT_THAT(task->getResults(), IsEmpty());
}

// Four spots peak at bin 100 (m/z 150), a fifth three times higher at bin 104 (m/z 152): from
// m/z 151 the skyline climbs to the high peak; the mean spectrum to the top of the two peaks'
// sum, at bin 101 (m/z 150.5: (40 e^-1/8 + 30 e^-9/8) / 5 = 9.0 there against 8.8 at bin 100).
class ModulePeakAlignmentSpectrum : public ModulePeakAlignmentTest,
                                    public testing::WithParamInterface<std::tuple<const char*, const char*, double>> {};

TEST_P(ModulePeakAlignmentSpectrum, ClimbsInTheChosenSpectrum) {
  const auto& [button, mode, peak] = GetParam();
  openFourAndOneProject(104);
  // The interval has no width and lies two bins from either peak, so distance favours neither. Its
  // bin 102 has a mean of about 8.5, below the 9.0 at bin 101, so the climb goes down in m/z. In
  // the skyline it has 30 e^-1/2 = 18.2 against 26.5 at bin 103, so the climb goes up.
  model_.getStorage()->addMzRange({{151.0, 151.0}}, ms::ObjectName("Between"));
  fill({"All"}, "Between");
  // A radio button reacts to clicks on its indicator and text only, so the click goes near the
  // left edge instead of the widget's centre.
  QTest::mouseClick(&child<QRadioButton>(button), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
  ASSERT_TRUE(child<QRadioButton>(button).isChecked());
  ASSERT_TRUE(runFrom<ModuleTask>(dialog_));
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = aligned();
  ASSERT_TRUE(range);
  EXPECT_THAT(centres(*range), ElementsAre(testing::DoubleNear(peak, 1e-9)));
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Spectrum mode"), mode);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModulePeakAlignmentSpectrum,
                         testing::Values(std::tuple{"meanSpectrumButton", "Mean", 150.5},
                                         std::tuple{"skylineSpectrumButton", "Skyline", 152.0}),
                         [](const auto& info) { return std::string(std::get<1>(info.param)); });

}  // namespace
}  // namespace tavri::test
