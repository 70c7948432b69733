/*
 * Drives the classification pipeline dialog with simulated clicks and keys, then checks what it
 * displays, what it refuses and what the scheduled task records and stores. The fixture's fill()
 * names the result and checks regions on the training, validation and classification pages in that
 * order, and a test then adjusts the parameter boxes before pressing OK through a helper. Tests
 * that only need the dialog's own entries read them through scheduledRecord(), while those that
 * look at results let the task finish with run(). Most widgets are found by object name, so a
 * renamed widget has to be renamed here too.
 */
#include "src/Modules/ModuleClassificationPipeline.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ClassificationTabWidget.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/Modules/ClassModuleTestProject.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

class ModuleClassificationPipelineTest : public ClassModuleTestProject {
protected:
  // Found by type alone, whereas the lookups below also need the object name.
  ClassificationTabWidget& tabs() { return *dialog_.findChild<ClassificationTabWidget*>(); }
  QComboBox& box(const char* name) { return child<QComboBox>(dialog_, name); }
  QDoubleSpinBox& spin(const char* name) { return child<QDoubleSpinBox>(dialog_, name); }
  MzRangeSelector& selector() { return child<MzRangeSelector>(dialog_, "mzRangeSelector"); }
  // Clicks the centre of the tab like a user would, then confirms that the page really changed. A
  // failed ASSERT leaves only this helper, so the calling test carries on.
  void clickPage(int index) {
    QTabBar* bar = tabs().tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(tabs().currentIndex(), index);
  }
  /// Named "pipe", the training classes, their validation regions and the regions to classify.
  void fill(const std::vector<std::vector<QString>>& training, const std::vector<std::vector<QString>>& validation,
            const std::vector<QString>& classification) {
    show(dialog_);
    typeResultName(dialog_, "pipe");
    ClassCreationTabWidget& classes = tabs().getTrainingClasses();
    // The position in the list is the class index. The tests here pass two training classes, which
    // fit the two class tabs the dialog opens with, so no class has to be added.
    for (std::size_t i = 0; i < training.size(); ++i) checkInClass(classes, static_cast<int>(i), training[i]);
    clickPage(1);
    for (std::size_t i = 0; i < validation.size(); ++i) {
      checkInClass(tabs().getValidationClasses(), static_cast<int>(i), validation[i]);
    }
    // Classification regions belong to no class, so they are checked directly in one tree instead
    // of through class tabs.
    clickPage(2);
    for (const auto& region : classification) checkRegion(tabs().getClassificationTree(), region);
    clickPage(0);
  }
  /// The names of the "Parameters" rows, top to bottom.
  QStringList parameterLabels() {
    // A missing layout gives an empty list, and a row whose label is absent or not a QLabel is
    // skipped, so a comparison fails instead of the helper crashing.
    auto* form = dialog_.findChild<QFormLayout*>("parametersFormLayout");
    QStringList labels;
    for (int row = 0; form && row < form->rowCount(); ++row) {
      auto* item = form->itemAt(row, QFormLayout::LabelRole);
      if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) labels << label->text();
    }
    return labels;
  }
  /// The record of the task OK scheduled, before it ran.
  ms::MetaInformation scheduledRecord() {
    // The gate has to be closed before scheduling; otherwise the task could start and the record
    // might no longer be just what the dialog wrote.
    closeGate();
    const auto task = schedule(dialog_);
    // A null task gives an empty record, so expectations on its values fail without dereferencing
    // null.
    return task ? task->getMetaInformation() : ms::MetaInformation();
  }

  // Built together with the fixture, before SetUp() and the test body run.
  ModuleClassificationPipeline dialog_{&model_, nullptr};
};

TEST_F(ModuleClassificationPipelineTest, OpensOnTheTrainingTabWithItsParameterRows) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Classification Pipeline");
  EXPECT_EQ(tabs().currentIndex(), 0);
  EXPECT_EQ(tabs().tabText(0), "Training");
  EXPECT_EQ(tabTitles(tabs().getTrainingClasses()), QStringList({"Class 1", "Class 2", "+"}));
  EXPECT_EQ(parameterLabels(), QStringList({"Find Peak Method", "Max Peaks per Class", "m/z Intervals", "Method (DEV)",
                                            "Cross Validation", "Cross Validation Parameter",
                                            "Minimal Interval Width"}));
  // The default peak method finds its own intervals, so the chooser has nothing to offer yet.
  EXPECT_FALSE(selector().isEnabled());
  EXPECT_FALSE(spin("crossValidationParameterBox").isEnabled());
  EXPECT_EQ(spin("maxPeaksBox").value(), 100);
  EXPECT_EQ(spin("maxPeaksBox").maximum(), 1e6) << "a count the task can hold";
  EXPECT_EQ(box("findPeakMethodBox").currentText(), "Co-Localized m/z Values");
  EXPECT_EQ(box("methodBox").currentText(), "Linear Discriminant Analysis");
  EXPECT_EQ(box("crossValidationBox").currentText(), "None");
  chooseItem(box("crossValidationBox"), "k-fold");
  // text() includes the suffix, so this one comparison covers the value 10, the absence of
  // decimals and the unit.
  EXPECT_EQ(spin("crossValidationParameterBox").text(), "10-fold");
  chooseItem(box("crossValidationBox"), "Repeated random sub-sampling");
  EXPECT_EQ(spin("crossValidationParameterBox").text(), "10.00%");
  chooseItem(box("crossValidationBox"), "None");
  EXPECT_FALSE(spin("crossValidationParameterBox").isEnabled());
  // Going back to "None" disables the box but does not reset it: the percent sign stays from the
  // sub-sampling mode before.
  EXPECT_EQ(spin("crossValidationParameterBox").suffix(), "%");
}

// The peak method decides which of two inputs is enabled: the interval chooser for existing
// intervals, the peak count for computed ones.
TEST_F(ModuleClassificationPipelineTest, ExistingIntervalsTakeTheChooserInsteadOfThePeakCount) {
  show(dialog_);
  chooseItem(box("findPeakMethodBox"), "Already Existing m/z Intervals");
  EXPECT_TRUE(selector().isEnabled());
  EXPECT_FALSE(spin("maxPeaksBox").isEnabled());
  choose(selector(), "Three");
  chooseItem(box("findPeakMethodBox"), "Discriminative m/z Values (ROC)");
  EXPECT_FALSE(selector().isEnabled());
  EXPECT_TRUE(spin("maxPeaksBox").isEnabled());
  // Leaving the existing-intervals method also drops the choice of "Three", so a disabled chooser
  // holds no leftover object.
  EXPECT_EQ(selector().getCurrentObject(), nullptr);
}

struct PipelineRangeCase {
  const char* range;
  const char* error;
};

class ModuleClassificationPipelineRange : public ModuleClassificationPipelineTest,
                                          public testing::WithParamInterface<PipelineRangeCase> {};

// Both classes get a region first, so that the intervals are the only thing left to refuse.
TEST_P(ModuleClassificationPipelineRange, ExistingIntervalsMustBeThere) {
  fill({{"L1"}, {"R1"}}, {}, {});
  chooseItem(box("findPeakMethodBox"), "Already Existing m/z Intervals");
  choose(selector(), GetParam().range);
  expectRefusal(dialog_, GetParam().error);
  EXPECT_EQ(selector().styleSheet(), redFrame("mzRangeSelector"));
}

// The test name depends only on whether range has a first character. Names within a suite must be
// unique, so a third case needs a different naming scheme.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleClassificationPipelineRange,
                         testing::Values(PipelineRangeCase{"", "Select m/z Intervals"},
                                         PipelineRangeCase{"Empty", "The selected m/z Intervals are empty"}),
                         [](const auto& info) { return info.param.range[0] ? "EmptyRange" : "NoRange"; });

TEST_F(ModuleClassificationPipelineTest, RefusesTooFewFolds) {
  fill({{"L1"}, {"R1"}}, {}, {});
  chooseItem(box("crossValidationBox"), "k-fold");
  auto& parameter = spin("crossValidationParameterBox");
  // Without selecting the old text, the typed digit would be added to the 10 already there instead
  // of replacing it.
  parameter.selectAll();
  QTest::keyClicks(&parameter, "1");
  expectRefusal(dialog_, "The number of folds must be at least 2");
}

// One counter starts at 2 and runs through all groups: 3 + 2 training, 1 + 1 validation and 2
// classification regions take the numbers 2 to 10. L1 is used for training and classification and
// is counted in both.
TEST_F(ModuleClassificationPipelineTest, NumbersTheRegionsOfEveryGroup) {
  fill({{"L1", "L2", "A"}, {"R1", "R2"}}, {{"S"}, {"B"}}, {"E", "L1"});
  const auto record = scheduledRecord();
  EXPECT_EQ(record.getValue("Tool/Parameters/FindPeakMethod"), "Co-Localized m/z Values");
  EXPECT_EQ(record.getValue("Tool/Parameters/MaxPeaksPerClass"), "100");
  EXPECT_EQ(record.getValue("Tool/Parameters/Algorithm"), "Linear Discriminant Analysis");
  EXPECT_EQ(record.getValue("NameOfClass0"), "L1");
  EXPECT_EQ(record.getValue("NameOfClass1"), "R1");
  EXPECT_EQ(record.getValue("ColorOfClass1"), "#0000aa");
  // Validation groups carry the training class names, although their regions are S and B. The
  // trailing space in "Classification " is part of the key.
  const std::vector<std::pair<std::string, std::vector<int>>> groups = {{"Training Class L1", {2, 3, 4}},
                                                                        {"Training Class R1", {5, 6}},
                                                                        {"Validation Class L1", {7}},
                                                                        {"Validation Class R1", {8}},
                                                                        {"Classification ", {9, 10}}};
  for (const auto& [group, numbers] : groups) {
    for (const int number : numbers) {
      EXPECT_NE(record.getValue("Tool/Input Data/" + group + "/" + std::to_string(number)), "") << group << number;
    }
  }
}

// The training regions take 2 and 3, so the classified region gets 4 directly, with no number held
// back for the absent validation.
TEST_F(ModuleClassificationPipelineTest, WithoutValidationTheClassifiedRegionsFollowTheTrainingOnes) {
  fill({{"L1"}, {"R1"}}, {}, {"L2"});
  chooseItem(box("findPeakMethodBox"), "Already Existing m/z Intervals");
  choose(selector(), "Three");
  const auto record = scheduledRecord();
  // The peak count box is disabled with existing intervals, and its value is left out of the
  // record.
  EXPECT_FALSE(record.hasValue("Tool/Parameters/MaxPeaksPerClass"));
  EXPECT_EQ(record.getValue("Tool/Input Data/MzRange"), three_->getId());
  EXPECT_NE(record.getValue("Tool/Input Data/Classification /4"), "");
  EXPECT_EQ(record.getValue("Tool/Input Data/Validation Class L1/4"), "");
}

// Relies on the default peak method, and runs the task because the peak lists exist only as
// results.
TEST_F(ModuleClassificationPipelineTest, ColocalizedPeaksAreMarkedCorrelation) {
  fill({{"L1"}, {"R1"}}, {}, {});
  const auto task = run(dialog_);
  ASSERT_NE(task, nullptr);
  int correlations = 0;
  for (const auto& object : task->getResults()) {
    // The task returns other kinds of objects as well, which are passed over here.
    if (object->getType() != "CorrelationMzRange") continue;
    ++correlations;
    EXPECT_EQ(object->getMetaValue("DataDescription"), "Correlation");
    EXPECT_NE(object->getName().toString().find("pipe-Training-Peaks"), std::string::npos);
  }
  EXPECT_EQ(correlations, 2) << "one per class";
}

TEST_F(ModuleClassificationPipelineTest, TrainsValidatesAndClassifiesInOneRun) {
  fill({{"L1"}, {"R1"}}, {{"L2"}, {"R2"}}, {"L2", "R2"});
  chooseItem(box("findPeakMethodBox"), "Discriminative m/z Values (ROC)");
  chooseItem(box("crossValidationBox"), "k-fold");
  auto& parameter = spin("crossValidationParameterBox");
  parameter.selectAll();
  QTest::keyClicks(&parameter, "5");
  {
    // The inner block ends the life of this task handle before the project is reopened below.
    const auto task = run(dialog_);
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->callback.hasError());
    int rocs = 0;
    for (const auto& object : task->getResults()) {
      if (object->getType() != "ThresholdMzRange") continue;
      ++rocs;
      EXPECT_EQ(object->getMetaValue("DataDescription"), "AUC");
    }
    // Only a lower bound is required, unlike the exact count per class in the correlation test.
    EXPECT_GE(rocs, 1);
    std::vector<std::string> names;
    for (const auto& object : task->getResults()) names.push_back(object->getName().toString());
    // Names are matched by substring, so whatever else the pipeline adds to them does not matter.
    for (const char* part : {"pipe-Training-Peaks", "pipe-Training", "pipe-Validation", "pipe-Classification"}) {
      EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                              [&](const std::string& name) { return name.find(part) != std::string::npos; }))
          << part;
    }
  }
  // Reading the model after reopening shows that it was stored with its class names, not merely
  // held by the task.
  reopenAfterTasks();
  const auto models = storage_->getLdaModels();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0]->getMetaValue("NameOfClass0"), "L1");
}

}  // namespace
}  // namespace tavri::test
