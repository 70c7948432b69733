/*
 * Exercises the hypothesis test dialog from its widgets through to the stored result. Plain tests
 * check how the chosen test sets the class tabs, and how OK refuses incomplete or stale input. A
 * parameterized test runs whole tasks and compares the stored range with the input that produced
 * it. Both kinds go through a shared helper that shows the dialog and enters the input, so tests
 * set the spectrum mode afterwards and press OK last. The result is found again by the name that
 * helper types.
 */
#include "src/Modules/ModuleHypothesisTests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/src/Modules/ClassModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

class ModuleHypothesisTestsTest : public ClassModuleTestProject {
protected:
  QComboBox& testBox() { return child<QComboBox>(dialog_, "testBox"); }
  ClassCreationTabWidget& classes() { return classTabs(dialog_); }
  MzRangeSelector& selector() { return child<MzRangeSelector>(dialog_, "mzRangeSelector"); }
  /// Named "tests", the test chosen, the classes checked, the range chosen.
  void fill(const QString& test, const std::vector<std::vector<QString>>& regions, const QString& range = "Six") {
    show(dialog_);
    typeResultName(dialog_, "tests");
    // The test has to be chosen before the classes are filled, because it decides how many class
    // tabs exist and whether there is a "+" tab.
    chooseItem(testBox(), test);
    for (std::size_t i = 0; i < regions.size(); ++i) {
      // With two classes present, index 2 is the "+" tab, so clicking it adds Class 3 before its
      // regions are checked. This works only for tests that offer "+", and only because the
      // classes are filled in ascending order.
      if (static_cast<int>(i) >= classes().getNumberOfClasses()) clickTab(classes(), static_cast<int>(i));
      checkInClass(classes(), static_cast<int>(i), regions[i]);
    }
    choose(selector(), range);
  }
  /// The error box OK raised, the dialog left open and no task scheduled.
  std::shared_ptr<ms::HypothesisTestMzRange> result() {
    const auto found = objectsNamed("tests");
    EXPECT_EQ(found.size(), 1u);
    // Null means either that nothing has the name or that the object found is of another type, so
    // callers must check before dereferencing.
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ms::HypothesisTestMzRange>(found[0]);
  }

  // The model belongs to the base fixture, so it is constructed before the dialog and destroyed
  // after it.
  ModuleHypothesisTests dialog_{&model_, nullptr};
};

TEST_F(ModuleHypothesisTestsTest, TheTestDecidesTheClasses) {
  // Qt reports children of an unshown window as not visible, so the hidden-widget checks below
  // mean something only once the dialog is shown.
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Hypothesis Tests");
  EXPECT_EQ(testBox().currentText(), "t-Test");
  EXPECT_FALSE(testBox().isEditable());
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2"}));
  EXPECT_FALSE(classes().widget(0)->findChild<QLineEdit*>("classNameLineEdit")->isVisible());
  EXPECT_FALSE(classes().widget(0)->findChild<QWidget*>("colorButton")->isVisible());
  EXPECT_TRUE(child<QRadioButton>(dialog_, "allSpectraButton").isChecked());

  chooseItem(testBox(), "Anderson-Darling");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1"}));
  chooseItem(testBox(), "ANOVA");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2", "+"}));
  clickTab(classes(), 2);
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2", "Class 3", "+"}));
  // Switching between the two tests with a "+" tab keeps the added third class; going back to the
  // t-Test drops it.
  chooseItem(testBox(), "Kruskal-Wallis");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2", "Class 3", "+"}));
  chooseItem(testBox(), "t-Test");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2"}));
  chooseItem(testBox(), "Wilcoxon Rank Sum");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2"}));
}

TEST_F(ModuleHypothesisTestsTest, MeanSpectraNeedTwoRegionsPerClass) {
  fill("t-Test", {{"L1", "L2"}, {"R1"}});
  clickRadio(dialog_, "meanSpectraButton");
  expectRefusal(dialog_, "Class 2 needs at least 2 Regions selected");
}

TEST_F(ModuleHypothesisTestsTest, SkylineSpectraNeedTwoRegionsPerClass) {
  fill("t-Test", {{"L1"}, {"R1", "R2"}});
  clickRadio(dialog_, "skylineSpectraButton");
  expectRefusal(dialog_, "Class 1 needs at least 2 Regions selected");
}

TEST_F(ModuleHypothesisTestsTest, IndividualSpectraNeedARegionPerClass) {
  // Only Class 1 gets a region. The spectrum mode stays at its default, all spectra, where one
  // region per class is enough.
  fill("t-Test", {{"L1"}});
  expectRefusal(dialog_, "Class 2 has no data");
}

TEST_F(ModuleHypothesisTestsTest, WithoutARangeTheChooserIsFramed) {
  fill("t-Test", {{"L1"}, {"R1"}}, "");
  pressOk(dialog_);
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_EQ(selector().styleSheet(), redFrame("mzRangeSelector"));
}

TEST_F(ModuleHypothesisTestsTest, ARegionDeletedAfterTheChoiceIsRefusedByName) {
  fill("t-Test", {{"L1"}, {"R1"}});
  // The region goes after it was checked in the dialog, so the refusal has to come from a check
  // made when OK is pressed.
  storage_->removeObject(*r1_);
  prompts_.answer(QMessageBox::Ok);
  pressOk(dialog_);
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].text, "The chosen object R1 is no longer part of the project");
}

struct HypothesisRunCase {
  const char* test;
  std::vector<std::vector<QString>> classes;
  bool mean;
  // Expected threshold mode of the stored range; only cases with 0 go on to the p-value ranking
  // checks.
  int thresholdMode;
  // Name of the range to choose, also used to look up the object whose id the record must hold as
  // input 1.
  const char* range;
};

class ModuleHypothesisTestsRun : public ModuleHypothesisTestsTest,
                                 public testing::WithParamInterface<HypothesisRunCase> {};

TEST_P(ModuleHypothesisTestsRun, StoresThePValuesOfTheIntervals) {
  const auto& param = GetParam();
  fill(param.test, param.classes, param.range);
  if (param.mean) clickRadio(dialog_, "meanSpectraButton");
  {
    const auto task = run(dialog_);
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->callback.hasError());
  }
  reopenAfterTasks();
  const auto range = result();
  ASSERT_NE(range, nullptr);
  EXPECT_DOUBLE_EQ(range->getThreshold(), 0.05);
  EXPECT_EQ(range->getThresholdMode(), param.thresholdMode);
  const auto record = range->getMetaInformation();
  EXPECT_EQ(record.getValue("DataDescription"), "p-Value");
  EXPECT_EQ(record.getValue("Tool/Parameters/Test"), param.test);
  EXPECT_EQ(record.getValue("Tool/Parameters/Spectrum mode"), param.mean ? "Mean" : "All spectra");
  EXPECT_EQ(record.getValue("Tool/Input Data/1"), objectsNamed(param.range).at(0)->getId());
  // Each class's regions under its group, numbered on from 2 (in the tree's order).
  int number = 2;
  for (std::size_t i = 0; i < param.classes.size(); ++i) {
    std::vector<std::string> names;
    std::vector<std::string> recorded;
    for (const auto& name : param.classes[i]) {
      names.push_back(name.toStdString());
      // The number runs on across classes: for {L1} and {R1, R2} the keys end in "Class 1/2",
      // "Class 2/3" and "Class 2/4".
      const std::string key = "Tool/Input Data/Class " + std::to_string(i + 1) + "/" + std::to_string(number++);
      const auto region = storage_->getObject(record.getValue(key));
      ASSERT_NE(region, nullptr) << key;
      recorded.push_back(region->getName().toString());
    }
    std::sort(names.begin(), names.end());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, names) << "class " << i + 1;
  }
  if (param.thresholdMode != 0) return;
  // The intervals of the two peaks that tell left from right come first.
  const auto values = range->getValues();
  std::vector<double> positions;
  range->getSamplePositions()->getPositions(positions);
  ASSERT_EQ(values.size(), 6u);
  ASSERT_EQ(positions.size(), 6u);
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices instead of the values keeps each p-value paired with its position.
  std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return values[l] < values[r]; });
  // Either peak may have the lowest p-value, so the two positions are rounded and sorted before
  // being compared.
  std::vector<double> lowest = {std::round(positions[order[0]]), std::round(positions[order[1]])};
  std::sort(lowest.begin(), lowest.end());
  EXPECT_EQ(lowest, (std::vector<double>{150, 250}));
  // Two mean spectra per class tell little.
  if (!param.mean) {
    // This is the second lowest p-value, so the bound covers both peaks.
    EXPECT_LT(values[order[1]], 0.05);
  }
}

// The index in the generated names (t0, A1, A2) keeps ANOVA and Anderson-Darling apart, and taking
// one letter avoids the hyphens GoogleTest does not allow there. The ANOVA case gives each class
// two regions, the minimum for mean spectra.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleHypothesisTestsRun,
                         testing::Values(HypothesisRunCase{"t-Test", {{"L1"}, {"R1", "R2"}}, false, 0, "Six"},
                                         HypothesisRunCase{"ANOVA", {{"L1", "L2"}, {"R1", "R2"}, {"S", "B"}}, true, 0,
                                                           "Six"},
                                         // Both sides: no interval is flat.
                                         HypothesisRunCase{"Anderson-Darling", {{"S"}}, false, 1, "Threshold"}),
                         [](const auto& info) { return std::string(info.param.test).substr(0, 1) + std::to_string(info.index); });

}  // namespace
}  // namespace tavri::test
