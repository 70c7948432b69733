/*
 * Tests the dialog that searches for structured m/z values, from its opening state to the
 * threshold range its task stores. A test fills in name, regions and algorithm, then either runs
 * the task and reads the metadata of the stored range, or presses OK and expects a refusal. The
 * two algorithms are addressed by row, since the second one takes no parameters and the difference
 * shows both in the widgets and in the record.
 */
#include "src/Modules/ModuleStructureSelection.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/src/Modules/ModuleDialogTest.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// The base fixture supplies the dialog, the project and the error reports; this class adds short
// access to the widgets and finds the result again by its name.
class ModuleStructureSelectionTest : public ModuleDialogTest<ModuleStructureSelection> {
protected:
  QComboBox& algorithmBox() { return child<QComboBox>("algorithmBox"); }
  QSpinBox& levelsBox() { return child<QSpinBox>("levelsBox"); }
  QGroupBox& parameters() { return child<QGroupBox>("parametersGroupBox"); }
  /// Named "structure", the regions checked, the algorithm chosen.
  void fill(const std::vector<QString>& regions, int algorithm) {
    // The algorithm is given as a row, 0 or 1, and its text is read from the box, so the tests do
    // not depend on the wording.
    show(dialog_);
    typeResultName(dialog_, "structure");
    for (const auto& region : regions) checkRegion(child<RegionTreeWidget>("regionTree"), region);
    chooseItem(algorithmBox(), algorithmBox().itemText(algorithm));
  }
  /// The one threshold range "structure" the task stored.
  std::shared_ptr<ms::ThresholdMzRange> stored() const {
    // Collects the ranges named "structure" first and checks the number afterwards, so that a
    // duplicate is noticed too. A range of another type fails the cast and is reported. Callers
    // still have to assert, since the result can be null.
    std::vector<std::shared_ptr<ms::ThresholdMzRange>> found;
    for (const auto& range : model_.getStorage()->getMzRanges()) {
      if (range->getName().toString() != "structure") continue;
      found.push_back(std::dynamic_pointer_cast<ms::ThresholdMzRange>(range));
      EXPECT_NE(found.back(), nullptr);
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : found[0];
  }
};

TEST_F(ModuleStructureSelectionTest, OffersTwoDeveloperAlgorithmsAndTheLevelsOfTheFirst) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Find Structured m/z values (DEV)");
  ASSERT_EQ(algorithmBox().count(), 2);
  // The names must differ, because fill chooses by text and could not reach the second row
  // otherwise.
  EXPECT_NE(algorithmBox().itemText(0), algorithmBox().itemText(1));
  for (int row = 0; row < 2; ++row) EXPECT_TRUE(algorithmBox().itemText(row).endsWith(" (DEV)")) << row;
  EXPECT_EQ(algorithmBox().currentIndex(), 0);
  EXPECT_TRUE(levelsBox().isVisible() && levelsBox().isEnabled());
  EXPECT_EQ(levelsBox().minimum(), 2);
  EXPECT_EQ(levelsBox().maximum(), 100);
  EXPECT_EQ(levelsBox().value(), 20);
  EXPECT_TRUE(child<QWidget>("intervalWidthBox").isVisible());
}

TEST_F(ModuleStructureSelectionTest, TheDeveloperAlgorithmHidesTheParametersAndGivesThemBack) {
  show(dialog_);
  // Types 7 instead of leaving the default 20, so that the last check can tell a kept value from a
  // box reset to its default.
  typeInto(levelsBox(), 7);
  chooseItem(algorithmBox(), algorithmBox().itemText(1));
  EXPECT_FALSE(parameters().isVisible());
  EXPECT_FALSE(levelsBox().isVisible());
  EXPECT_FALSE(child<QWidget>("intervalWidthBox").isVisible());
  chooseItem(algorithmBox(), algorithmBox().itemText(0));
  EXPECT_TRUE(parameters().isVisible());
  EXPECT_TRUE(levelsBox().isVisible() && levelsBox().isEnabled());
  EXPECT_EQ(levelsBox().value(), 7);
  EXPECT_TRUE(child<QWidget>("intervalWidthBox").isVisible());
}

TEST_F(ModuleStructureSelectionTest, WithoutARegionTheTreeIsMarked) {
  show(dialog_);
  // The name is filled in, so the missing region is what the refusal has to be about.
  typeResultName(dialog_, "structure");
  pressOkExpectingRefusal(nullptr, "regionTree");
}

TEST_F(ModuleStructureSelectionTest, TheStructureValueOverTheProjectsRegistrationStoresOneThresholdRange) {
  // The algorithm depends on the project's registration. Asserting it first keeps a change in the
  // test project from looking like a fault in the dialog.
  ASSERT_TRUE(storage_->getRegistration());
  fill({"A", "B"}, 0);
  typeInto(levelsBox(), 5);
  const auto task = runFrom<ModuleTask>(dialog_);
  ASSERT_TRUE(task);
  // Comes before the lookup, so an error reported by the run appears in the output ahead of a
  // missing result.
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = stored();
  ASSERT_TRUE(range);
  auto meta = [&](const std::string& key) {
    return range->hasMetaValue(key) ? range->getMetaValue(key) : std::string("<absent>");
  };
  EXPECT_EQ(meta("Tool/Name"), "Find Structured m/z values (DEV)");
  EXPECT_EQ(meta("Tool/Parameters/Algorithm"), algorithmBox().itemText(0).toStdString());
  EXPECT_EQ(meta("Tool/Parameters/Levels"), "5");
  EXPECT_NE(meta("Tool/Parameters/Interval Width"), "<absent>");
  // No range is chosen in this dialog, so the numbering of inputs starts with the regions: A is 1
  // and B is 2, and the hash of B is filed under 2 as well.
  EXPECT_EQ(meta("Tool/Input Data/1"), a_->getId());
  EXPECT_EQ(meta("Tool/Input Data/2"), b_->getId());
  EXPECT_EQ(meta("Tool/Input Data/RegionHashes/2"), b_->getHash());
  EXPECT_EQ(meta("DataDescription"), "Structure-Value");
  // The result has one value for each of the kBins bins, not just for those that stand out.
  EXPECT_EQ(range->getValues().size(), kBins);
}

TEST_F(ModuleStructureSelectionTest, TheDeveloperAlgorithmRecordsNeitherLevelsNorWidth) {
  // Row 1 is the algorithm whose parameter group is hidden. What the user cannot see must not be
  // recorded as if it had been used.
  fill({"C"}, 1);
  ASSERT_TRUE(runFrom<ModuleTask>(dialog_));
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto range = stored();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Algorithm"), algorithmBox().itemText(1).toStdString());
  EXPECT_FALSE(range->hasMetaValue("Tool/Parameters/Levels"));
  EXPECT_FALSE(range->hasMetaValue("Tool/Parameters/Interval Width"));
  EXPECT_EQ(range->getMetaValue("Tool/Input Data/1"), c_->getId());
  EXPECT_EQ(range->getMetaValue("DataDescription"), "Structure-Value");
}

TEST_F(ModuleStructureSelectionTest, AProjectWithoutARegistrationIsRefused) {
  // Takes the registration out of the project, and the next line confirms that it is gone. Name,
  // region and algorithm are all filled in, which leaves the registration as the reason for the
  // refusal.
  storage_->removeObject(*storage_->getRegistration());
  ASSERT_FALSE(storage_->getRegistration());
  fill({"A"}, 0);
  pressOkExpectingRefusal("No valid registration");
}

}  // namespace
}  // namespace tavri::test
