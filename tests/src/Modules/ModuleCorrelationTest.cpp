/*
 * Drives the co-localization dialog through its widgets and checks what it offers, what it refuses
 * and what its task stores. The fixture adds a region R, the right half, to the base project;
 * fill() shows the dialog, names the result and checks image regions, after which a test picks a
 * mode, a reference and an m/z range. Refusals go through pressOkExpectingRefusal, successful runs
 * through runFrom, which waits for the task, and stored() then looks the result up by name. Image
 * regions have to be checked before references, because changing them clears the reference checks.
 */
#include "src/Modules/ModuleCorrelation.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/Modules/ModuleDialogTest.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class ModuleCorrelationTest : public ModuleDialogTest<ModuleCorrelation> {
protected:
  void SetUp() override {
    ModuleDialogTest::SetUp();
    // The dialog is a fixture member and exists before SetUp runs, so its region trees have to
    // take up R after they were built.
    r_ = addRightHalf();
  }
  RegionTreeWidget& imageTree() { return child<RegionTreeWidget>("imageRegionTree"); }
  RegionTreeWidget& referenceTree() { return child<RegionTreeWidget>("referenceRegionTree"); }
  QComboBox& modeBox() { return child<QComboBox>("modeBox"); }
  CentroidAndWidthWidget& referenceInterval() { return child<CentroidAndWidthWidget>("referenceIntervalWidget"); }
  /// The regions the reference tree offers, by name.
  QStringList offeredReferences() { return regionTreeOfferedRows(*referenceTree().getTreeView()->model()); }
  /// Named "correlation", the image regions checked.
  void fill(const std::vector<QString>& regions) {
    show(dialog_);
    typeResultName(dialog_, "correlation");
    for (const auto& region : regions) checkRegion(imageTree(), region);
  }
  // Null both when no range has the name and when the one found is not a correlation result, so
  // callers assert on it before reading values.
  std::shared_ptr<ms::CorrelationMzRange> stored() const {
    for (const auto& range : model_.getStorage()->getMzRanges()) {
      if (range->getName().toString() == "correlation") return std::dynamic_pointer_cast<ms::CorrelationMzRange>(range);
    }
    return nullptr;
  }

  // With A, the left half, it covers the spots without overlap: a reference region A then splits
  // the checked image regions A and R cleanly in two.
  std::shared_ptr<ms::Region> r_;
};

TEST_F(ModuleCorrelationTest, OffersReferenceRegionsOnlyInsideTheCheckedImageRegions) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Find Co-Localized m/z Values");
  ASSERT_TRUE(referenceTree().isVisible() && referenceTree().height() > 0);
  EXPECT_THAT(offeredReferences(), ElementsAre("-Regions")) << "no image region, no reference";
  checkRegion(imageTree(), "B");
  // B is the upper right quarter; R the right half, A the left one, C inside A, E empty.
  EXPECT_TRUE(offeredReferences().contains("B"));
  // R contains B but reaches beyond it, so overlapping a checked region is not enough to be
  // offered.
  EXPECT_FALSE(offeredReferences().contains("R"));
  EXPECT_FALSE(offeredReferences().contains("A"));
  checkRegion(referenceTree(), "B");
  ASSERT_EQ(referenceTree().getCheckedRegions().size(), 1u);
  // B stays inside the checked regions here, so its lost check comes from the change itself and
  // not from B being withdrawn from the list.
  checkRegion(imageTree(), "R");
  EXPECT_THAT(referenceTree().getCheckedRegions(), IsEmpty()) << "a check change unchecks every reference";
  EXPECT_TRUE(offeredReferences().contains("R"));
  EXPECT_TRUE(offeredReferences().contains("B"));
  EXPECT_FALSE(offeredReferences().contains("C"));
}

TEST_F(ModuleCorrelationTest, TheModesShowEitherTheReferenceRegionsOrTheReferenceInterval) {
  show(dialog_);
  ASSERT_EQ(modeBox().count(), 2);
  EXPECT_EQ(modeBox().itemText(0), "Correlate with Region");
  EXPECT_EQ(modeBox().itemText(1), "Correlate with m/z Image");
  EXPECT_EQ(child<QLabel>("referenceIntervalLabel").text(), "Correlate with m/z image");
  // Each half of the pair is true only when the input and its label are both visible, so a label
  // left hidden beside its input fails the test too.
  auto visible = [&] {
    return std::pair{referenceTree().isVisible() && child<QLabel>("referenceRegionLabel").isVisible(),
                     referenceInterval().isVisible() && child<QLabel>("referenceIntervalLabel").isVisible()};
  };
  EXPECT_EQ(visible(), std::pair(true, false));
  chooseItem(modeBox(), "Correlate with m/z Image");
  EXPECT_EQ(visible(), std::pair(false, true));
  // A visible widget can still be squeezed to no height by its layout, which isVisible() does not
  // tell.
  EXPECT_GT(referenceInterval().height(), 0);
  chooseItem(modeBox(), "Correlate with Region");
  EXPECT_EQ(visible(), std::pair(true, false));
}

// One way to press OK too early. Either error or framed says how the dialog refuses: a null error
// expects the red frame on the widget named by framed, a set error expects the message box.
struct CorrelationRefusalCase {
  const char* name;
  std::vector<QString> regions;
  std::vector<QString> references;
  bool imageMode;
  const char* range;  // "": none chosen
  const char* error;
  const char* framed;
};

class ModuleCorrelationRefusal : public ModuleCorrelationTest,
                                 public testing::WithParamInterface<CorrelationRefusalCase> {};

TEST_P(ModuleCorrelationRefusal, RefusesAndKeepsTheDialogOpen) {
  const auto& param = GetParam();
  // S has only two spots, one fewer than a correlation needs. It is created for each case but
  // checked only by TwoSpectra.
  storage_->getRootRegion()->createSubRegion("S", ms::SpotList({0, 1}));
  fill(param.regions);
  // The mode comes before the references, since the reference tree is hidden in the image mode;
  // the cases using that mode list no references.
  if (param.imageMode) chooseItem(modeBox(), "Correlate with m/z Image");
  for (const auto& region : param.references) checkRegion(referenceTree(), region);
  if (*param.range) choose(child<MzRangeSelector>("mzRangeSelector"), param.range);
  pressOkExpectingRefusal(param.error, param.framed);
}

// Each case leaves several inputs unset, which also fixes the order of the checks: TwoSpectra has
// no centroid either, yet the number of spectra is what must be reported. Likewise
// NoReferenceRegion has no m/z range chosen, and the frame belongs on the reference tree.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleCorrelationRefusal,
    testing::Values(
        CorrelationRefusalCase{"NoImageRegion", {}, {}, false, "", nullptr, "imageRegionTree"},
        CorrelationRefusalCase{"NoReferenceRegion", {"A", "R"}, {}, false, "", nullptr, "referenceRegionTree"},
        // The centroid box still shows "None".
        CorrelationRefusalCase{"NoReferenceCentroid", {"A", "R"}, {}, true, "", "Selected m/z value is not in range",
                               nullptr},
        CorrelationRefusalCase{"EmptyRange", {"A", "R"}, {"A"}, false, "Empty", nullptr, "mzRangeSelector"},
        CorrelationRefusalCase{"TwoSpectra", {"S"}, {}, true, "", "Correlation needs at least 3 spectra", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleCorrelationTest, AReferenceOutsideTheAxisIsRefused) {
  fill({"A", "R"});
  chooseItem(modeBox(), "Correlate with m/z Image");
  // Active, as a dialog opened from the menu is: the box loses the focus on Tab.
  dialog_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  auto& centroid = *referenceInterval().findChild<QDoubleSpinBox*>("centroidBox");
  QTest::mouseClick(&centroid, Qt::LeftButton);
  // Selecting the whole text first makes the typed digits replace "None" instead of being added to
  // it.
  QTest::keyClick(&centroid, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&centroid, "400");
  // The box refuses it as typed, naming the data's mass range (m/z 100 to 299.5).
  EXPECT_EQ(centroid.text(), "400 m/z");
  EXPECT_FALSE(okButton(dialog_)->isEnabled());
  // Return in a dialog would normally press its default button; here it must neither close the
  // dialog nor pass the rejected text on.
  QTest::keyClick(&centroid, Qt::Key_Return);
  ASSERT_TRUE(dialog_.isVisible());
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Enter an m/z from 100.000 to 299.500, the mass range of the data.");
  // Leaving the box drops the rejected text, so the dialog is back in the state of the
  // NoReferenceCentroid case and OK answers with the same message.
  QTest::keyClick(&centroid, Qt::Key_Tab);
  EXPECT_EQ(centroid.text(), "None");
  pressOkExpectingRefusal("Selected m/z value is not in range");
}

TEST_F(ModuleCorrelationTest, TheLeftHalfCorrelatesMostWithItsOwnPeak) {
  // The three peaks: far from them a spot's float intensity is 1 or 1 plus one step, which
  // would correlate by chance.
  const auto peaks = storage_->addMzRange({{149, 151}, {199, 201}, {249, 251}}, ms::ObjectName("Peaks3"));
  // The image regions go first: A is offered as a reference only once it lies inside them, and a
  // later change would uncheck it again.
  fill({"A", "R"});
  checkRegion(referenceTree(), "A");
  choose(child<MzRangeSelector>("mzRangeSelector"), "Peaks3");
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = stored();
  ASSERT_TRUE(range);
  const auto values = range->getValues();
  ASSERT_EQ(values.size(), 3u);
  // The values follow the intervals in ascending m/z, so index 0 is [149, 151], index 1 is [199,
  // 201] and index 2 is [249, 251].
  EXPECT_EQ(std::max_element(values.begin(), values.end()) - values.begin(), 0) << "A's peak at 150";
  EXPECT_GT(values[0], 0.9);
  // R's peak is strong exactly where the reference A has no spots, hence a correlation close to -1
  // rather than close to 0.
  EXPECT_LT(values[2], -0.9) << "R's peak at 250";
  // Turns a missing key into a visible value, so that absence can be compared like any other entry
  // and shows up readably in a failure.
  auto meta = [&](const std::string& key) {
    return range->hasMetaValue(key) ? range->getMetaValue(key) : std::string("<absent>");
  };
  EXPECT_EQ(meta("Tool/Name"), "Find Co-Localized m/z Values");
  EXPECT_EQ(meta("Tool/Parameters/Mode"), "Correlate with Region");
  EXPECT_EQ(meta("Tool/Parameters/Interval processing mode"), "Maximum");
  EXPECT_EQ(meta("Tool/Parameters/Correlate with Image"), "<absent>");
  EXPECT_EQ(meta("Tool/Input Data/mz intervals"), peaks->getId());
  // The regions are numbered from 1 in the record, here A before R, and the hashes use the same
  // numbers.
  EXPECT_EQ(meta("Tool/Input Data/Correlate on/1"), a_->getId());
  EXPECT_EQ(meta("Tool/Input Data/Correlate on/2"), r_->getId());
  EXPECT_EQ(meta("Tool/Input Data/Correlate on/RegionHashes/2"), r_->getHash());
  EXPECT_EQ(meta("Tool/Input Data/Correlate with/1"), a_->getId());
  EXPECT_EQ(meta("Tool/Input Data/Correlate with/2"), "<absent>");
  EXPECT_EQ(meta("DataDescription"), "Correlation");
}

TEST_F(ModuleCorrelationTest, TheImageModeRecordsItsReferenceAndNoReferenceRegions) {
  // The region test above records "Maximum" without setting anything; choosing the mean here shows
  // that the recorded mode is taken from the model.
  model_.setIntervalProcessingMode(ms::pipeline::IntervalProcessingMode::MEAN);
  fill({"A", "R"});
  chooseItem(modeBox(), "Correlate with m/z Image");
  auto& centroid = *referenceInterval().findChild<QDoubleSpinBox*>("centroidBox");
  QTest::mouseClick(&centroid, Qt::LeftButton);
  QTest::keyClick(&centroid, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&centroid, "250");
  // Tab leaves the box and so commits the typed 250 before the summary is read and OK is pressed.
  QTest::keyClick(&centroid, Qt::Key_Tab);
  choose(child<MzRangeSelector>("mzRangeSelector"), "Six");
  // Read before OK, while the dialog still shows the reference; the record must hold this very
  // text.
  const QString summary = referenceInterval().getText();
  ASSERT_TRUE(runFrom<ModuleTask>(dialog_));
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = stored();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Mode"), "Correlate with m/z Image");
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Correlate with Image"), summary.toStdString());
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Interval processing mode"), "Mean");
  EXPECT_EQ(range->getMetaValue("Tool/Input Data/mz intervals"), six_->getId());
  EXPECT_EQ(range->getMetaValue("Tool/Input Data/Correlate on/1"), a_->getId());
  const auto record = range->getMetaInformation();
  // Searching all the keys also catches a reference region recorded under an unexpected number or
  // as a hash, which a lookup of one key would miss.
  for (const auto& [key, value] : record.getValues()) {
    EXPECT_EQ(key.find("Correlate with/"), std::string::npos) << key;
  }
  // The six intervals, sorted: the reference at 250 correlates most with {249, 251}.
  const auto values = range->getValues();
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(std::max_element(values.begin(), values.end()) - values.begin(), 4);
}

TEST_F(ModuleCorrelationTest, AChosenRangeReachesTheToolWidenedToTheWidth) {
  // No bin lies in [150.6, 150.7]: as stored the tool would find no data there.
  storage_->addMzRange({{150.6, 150.7}, {250.1, 250.2}, {249.0, 250.0}}, ms::ObjectName("Narrow"));
  // The width applies around each centre: [150.6, 150.7] has its centre at 150.65 and grows by 0.5
  // to both sides, giving 150.15 to 151.15. With bins every 0.5 that takes in 150.5 and 151.0.
  model_.setIntervalWidth({1.0, ms::QuantityUnit::DALTON});
  fill({"A", "R"});
  checkRegion(referenceTree(), "A");
  choose(child<MzRangeSelector>("mzRangeSelector"), "Narrow");
  ASSERT_TRUE(runFrom<ModuleTask>(dialog_));
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = stored();
  ASSERT_TRUE(range);
  // Widened, sorted and the overlapping two split: [150.15, 151.15], [249, 250.075], [250.075, 250.65].
  const auto intervals = range->getIntervals();
  EXPECT_EQ(range->getValues().size(), 3u);
  const auto values = range->getValues();
  // Index 0 is the interval near 150 because the result is sorted by m/z.
  EXPECT_GT(values[0], 0.9) << "the widened interval holds the flank of A's peak";
}

}  // namespace
}  // namespace tavri::test
