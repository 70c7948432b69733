/*
 * Drives the validation dialog the way a user does and checks what its task leaves behind. The
 * tests put models and regions into the project, open the dialog, choose a model, check regions in
 * the class tabs that the model brings, and press OK. A press ends in a refusal, a red frame or a
 * scheduled task, and a finished task writes its counts into the model's metadata under a numbered
 * run group. Where a test has to change the project between scheduling and running, the fixture's
 * gate holds the task back. The last test chains training, validation and classification on one
 * project.
 */
#include "src/Modules/ModuleClassificationValidation.h"

#include <QLineEdit>
#include <QToolButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QTest>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Storage/StorageObjectComboBox.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleClassificationTraining.h"
#include "src/Modules/ModuleClassify.h"
#include "src/Modules/MzRangeSelector.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/src/Modules/ClassModuleTestProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// The accessors look widgets up by object name, so renaming one in the dialog breaks the tests
// that reach for it.
class ModuleClassificationValidationTest : public ClassModuleTestProject {
protected:
  // Built on first use and kept for the rest of the test. The tests store their models and regions
  // before the first call, so the dialog opens on a project that already holds them.
  ModuleClassificationValidation& dialog() {
    if (!dialog_) dialog_ = std::make_unique<ModuleClassificationValidation>(&model_, nullptr);
    return *dialog_;
  }
  ClassCreationTabWidget& classes() { return classTabs(dialog()); }
  StorageObjectComboBox& models() { return child<StorageObjectComboBox>(dialog(), "modelBox"); }
  // The tab must exist: neither it nor the field inside is checked for null, and the number of
  // tabs follows the chosen model.
  QLineEdit& nameField(int index) { return *classes().widget(index)->findChild<QLineEdit*>("classNameLineEdit"); }
  /// Left spots 0-2 and 3: the first three are classified left, the fourth is said to be right.
  void addQuarterSpots() {
    // With P3 checked for Left and P1 for Right, three of the four spots agree with the model,
    // which is the 75 % that the run tests expect.
    storage_->getRootRegion()->createSubRegion("P3", ms::SpotList({0, 1, 2}));
    storage_->getRootRegion()->createSubRegion("P1", ms::SpotList({3}));
  }
  /// Named "check", the model chosen, the classes checked.
  void fill(const QString& model, const std::vector<std::vector<QString>>& regions) {
    // The model is chosen before any region is checked, because that choice sets up the class
    // tabs. regions[i] goes to tab i, so {{"L2"}, {"R2"}} puts L2 in the first class and R2 in the
    // second. An empty model name leaves the chooser alone.
    show(dialog());
    typeResultName(dialog(), "check");
    if (!model.isEmpty()) choose(models(), model);
    for (std::size_t i = 0; i < regions.size(); ++i) checkInClass(classes(), static_cast<int>(i), regions[i]);
  }

  // As a member of the derived fixture the dialog is destroyed before the inherited model_ it
  // points to.
  std::unique_ptr<ModuleClassificationValidation> dialog_;
};

// Steps through four models in one open dialog, so each choice also has to undo the one before:
// three tabs become two, then one, then two again.
TEST_F(ModuleClassificationValidationTest, TheModelGivesTheClasses) {
  const auto two = storeModel("Two", false, trainingRecord());
  auto threeRecord = trainingRecord();
  // Keys count classes from 0 and tab titles from 1, so NameOfClass2 fills the tab "Class 3".
  threeRecord.setValue("NameOfClass2", "Middle");
  threeRecord.setValue("ColorOfClass2", "#00aa00");
  const auto three = storeModel("Three", false, threeRecord);
  // This record has no class key at all; it still has to give one tab.
  ms::MetaInformation bare;
  bare.setValue("Tool/Parameters/Interval processing mode", "Maximum");
  storeModel("Bare", false, bare);
  auto oddRecord = trainingRecord();
  oddRecord.setValue("NameOfClassx", "Odd");
  // Taken at its word, this index would ask for 1,000,000,000 tabs.
  oddRecord.setValue("NameOfClass999999999", "Huge");
  storeModel("Odd", false, oddRecord);

  show(dialog());
  EXPECT_EQ(dialog().windowTitle(), "Validation");
  // The first row of the list as it shows, sorted by name.
  EXPECT_EQ(models().getCurrentObject()->getName().toString(), "Bare-Model");
  choose(models(), "Three-Model");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2", "Class 3"}));
  EXPECT_EQ(classes().getClassName(2), "Middle");
  EXPECT_EQ(classes().getClassColor(2), "#00aa00");
  EXPECT_EQ(classes().getClassName(0), "Left");
  EXPECT_EQ(classes().getClassColor(0), "#aa0000");
  // Name and colour belong to the model, so the tab shows them but takes no edits.
  EXPECT_FALSE(nameField(0).isEnabled());
  EXPECT_FALSE(classes().widget(0)->findChild<QToolButton*>("colorButton")->isEnabled());
  EXPECT_FALSE(child<QWidget>(dialog(), "normalizationBox").isVisible());
  EXPECT_FALSE(child<QWidget>(dialog(), "intervalWidthBox").isVisible());

  choose(models(), "Two-Model");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2"}));
  EXPECT_EQ(classes().getClassName(1), "Right");
  choose(models(), "Bare-Model");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1"}));
  // "Two-Model" was chosen just before, so "Left" can be left over from it; the bare record names
  // no class.
  EXPECT_EQ(classes().getClassName(0), "Left") << "a tab without key keeps its name";
  // A rest that is no number is class 0; an index far beyond any class count is left out.
  choose(models(), "Odd-Model");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2"}));
  // NameOfClassx and NameOfClass0 both claim class 0, and the test leaves open which of them wins.
  EXPECT_THAT(classes().getClassName(0).toStdString(), testing::AnyOf("Odd", "Left"));
}

TEST_F(ModuleClassificationValidationTest, AnEmptyClassIsNamedInTheRefusal) {
  storeModel("Two", false, trainingRecord());
  // Only the first tab gets a region. The refusal has to use the class name from the model,
  // "Right", and not the tab title "Class 2".
  fill("Two-Model", {{"L2"}});
  expectRefusal(dialog(), "Class Right has no data");
}

TEST_F(ModuleClassificationValidationTest, WithoutModelTheBoxIsFramed) {
  fill("", {});
  // No model is stored in this test, yet two class tabs are there to be filled. With both filled,
  // the model is the one input still missing.
  checkInClass(classes(), 0, {"L2"});
  checkInClass(classes(), 1, {"R2"});
  pressOk(dialog());
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_EQ(models().styleSheet(), redFrame("modelBox"));
}

TEST_F(ModuleClassificationValidationTest, StructuralSvmModelsAreRefused) {
  // The helper that adds a structural model works on the HDF5 storage itself, so the general
  // storage pointer is cast down first.
  auto* hdf5 = dynamic_cast<ms::storage::hdf5::HDF5Storage*>(storage_.get());
  ASSERT_NE(hdf5, nullptr);
  const auto structural = ms::storage::hdf5::HDF5StorageTestAccess::addStructuralSvmModel(*hdf5, "Structural",
                                                                                           {0.125, 0.25}, {1.1, 2.2},
                                                                                           {{149, 151}});
  // With both classes named here and both filled below, the kind of model is what remains to be
  // refused.
  structural->setMetaValue("NameOfClass0", "Left");
  structural->setMetaValue("NameOfClass1", "Right");
  storeModel("Lda", false, trainingRecord());
  fill("Structural", {{"L2"}, {"R2"}});
  expectRefusal(dialog(), "Structural SVM models cannot be validated");
}

TEST_F(ModuleClassificationValidationTest, CountsTheRightSpectraAndRecordsEachRun) {
  addQuarterSpots();
  const auto model = storeModel("Two", false, trainingRecord(), tic_);
  // The main window shows another normalisation: the model's is the one applied and recorded.
  model_.getSpectraGroupModel().setNormalization(rms_);
  fill("Two-Model", {{"P3"}, {"P1"}});
  // The dialog stays open after OK, so the second run starts from the same inputs without filling
  // them in again.
  keepOpen(dialog());
  for (int run = 0; run < 2; ++run) {
    // The loop counter hides the fixture's run(), hence the explicit this.
    const auto task = this->run(dialog());
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->callback.hasError()) << run;
    EXPECT_EQ(task->getMessage(), "Tested 4 Spectra \r\nCorrectly classified 3 Spectra \r\nAccuracy 75.00 %");
    // Runs are numbered from 0, and the second pass has to add Run-1 beside Run-0. The same 3 of 4
    // reads "75.00 %" in the message but plain "75" in the metadata.
    const std::string group = "Tool/Validation/Run-" + std::to_string(run) + "/";
    EXPECT_EQ(model->getMetaValue(group + "Accuracy in %"), "75");
    EXPECT_EQ(model->getMetaValue(group + "Number of spectra"), "4");
    EXPECT_EQ(model->getMetaValue(group + "Number of correctly classified spectra"), "3");
    EXPECT_EQ(model->getMetaValue(group + "Input Data/Normalization"), "TIC");
    // Input numbers run on across the classes: P3 is 1 under Left, so P1 is 2 under Right and not
    // 1 again.
    EXPECT_NE(model->getMetaValue(group + "Input Data/Class Left/1"), "");
    EXPECT_NE(model->getMetaValue(group + "Input Data/Class Right/2"), "");
    // What the pipeline got, on what it created.
    ASSERT_FALSE(task->getResults().empty());
    const auto record = task->getResults().front()->getMetaInformation();
    // The processing mode was taken over from the model and not set by the user, so it stands
    // under "Auto Parameters" while the plain group has no value for it.
    EXPECT_EQ(record.getValue("Tool/Parameters/Interval processing mode"), "");
    EXPECT_EQ(record.getValue("Tool/Auto Parameters/Interval processing mode"), "Maximum");
    EXPECT_EQ(record.getValue("Tool/Auto Parameters/Normalization"), "TIC");
    EXPECT_EQ(record.getValue("Tool/Auto Input Data/NormalizationID"), tic_->getId());
    EXPECT_EQ(record.getValue("NameOfClass0"), "Left");
    EXPECT_EQ(record.getValue("ColorOfClass1"), "#0000aa");
    EXPECT_FALSE(record.hasGroup("Input Data"));
  }
  // Reading the value again after reopening shows that it reached the file and not just the object
  // in memory.
  reopenAfterTasks();
  const auto reread = storage_->getLdaModels().at(0);
  EXPECT_EQ(reread->getMetaValue("Tool/Validation/Run-1/Accuracy in %"), "75");
}

TEST_F(ModuleClassificationValidationTest, RunsQueuedTogetherKeepEachOtherAndEditsMadeMeanwhile) {
  addQuarterSpots();
  const auto model = storeModel("Two", false, trainingRecord());
  fill("Two-Model", {{"P3"}, {"P1"}});
  keepOpen(dialog());
  // Closed before either task is scheduled, so both are created while the model has no run yet. A
  // number fixed at that moment would be 0 for both, and the second result would replace the
  // first.
  closeGate();
  const auto first = schedule(dialog());
  const auto second = schedule(dialog());
  ASSERT_TRUE(first && second);
  // A task that wrote back metadata copied at scheduling time would drop this edit, and the
  // "Comments" check below would fail.
  model->setMetaValue("Comments", "edited while queued");
  openGate();
  tasks_.waitFinished(first);
  tasks_.waitFinished(second);
  EXPECT_FALSE(first->callback.hasError());
  EXPECT_FALSE(second->callback.hasError());
  EXPECT_EQ(model->getMetaValue("Tool/Validation/Run-0/Accuracy in %"), "75");
  EXPECT_EQ(model->getMetaValue("Tool/Validation/Run-1/Accuracy in %"), "75");
  EXPECT_EQ(model->getMetaValue("Comments"), "edited while queued");
  EXPECT_EQ(model->getMetaValue("NameOfClass1"), "Right");
}

TEST_F(ModuleClassificationValidationTest, AModelDeletedBeforeTheRunEndsGetsNoRun) {
  addQuarterSpots();
  const auto model = storeModel("Two", false, trainingRecord());
  fill("Two-Model", {{"P3"}, {"P1"}});
  closeGate();
  const auto task = schedule(dialog());
  ASSERT_NE(task, nullptr);
  // Connected while the gate is still closed, so no error from the run can be missed.
  QSignalSpy errors(&task->callback, &QtCallback::errorOccured);
  // The dialog has already accepted the model; the loss can only be noticed by the task itself.
  storage_->removeObject(*model);
  openGate();
  tasks_.waitFinished(task);
  ASSERT_TRUE(task->callback.hasError());
  ASSERT_GE(errors.count(), 1);
  EXPECT_EQ(errors.last().at(0).toString(),
            "The classification model is no longer part of the project; the validation run is not recorded");
}

TEST_F(ModuleClassificationValidationTest, NoTestedSpectrumGivesNoRun) {
  const auto model = storeModel("Two", false, trainingRecord());
  // Each class gets a region, so the dialog finds no class without data and lets the task start.
  // That there is nothing to classify comes out only in the run.
  storage_->getRootRegion()->createSubRegion("E2", ms::SpotList());
  fill("Two-Model", {{"E"}, {"E2"}});
  closeGate();
  const auto task = schedule(dialog());
  ASSERT_NE(task, nullptr);
  QSignalSpy errors(&task->callback, &QtCallback::errorOccured);
  openGate();
  tasks_.waitFinished(task);
  EXPECT_TRUE(task->callback.hasError());
  ASSERT_GE(errors.count(), 1);
  // The pipeline refuses before it counts; a count of 0 would be refused as "No spectra were tested".
  EXPECT_THAT(errors.last().at(0).toString().toStdString(),
              testing::AnyOf("No spectra were tested", "There are no spectra to classify"));
  // A failed run leaves neither a message nor a group; as the first run it would have been Run-0.
  EXPECT_EQ(task->getMessage(), "");
  EXPECT_EQ(model->getMetaValue("Tool/Validation/Run-0/Number of spectra"), "");
}

// Trained, validated and applied through the three dialogs, as a user goes.
TEST_F(ModuleClassificationValidationTest, AModelTrainedOnOneQuarterPairRecognisesTheOther) {
  {
    // The block ends the training dialog's life before the validation dialog is opened.
    ModuleClassificationTraining training(&model_, nullptr);
    show(training);
    typeResultName(training, "quarters");
    auto& classes = classTabs(training);
    checkInClass(classes, 0, {"L1"});
    checkInClass(classes, 1, {"R1"});
    choose(child<MzRangeSelector>(training, "MzRangeBox"), "Three");
    chooseItem(child<QComboBox>(training, "crossValidationBox"), "k-fold");
    auto& folds = child<QDoubleSpinBox>(training, "crossValidationParameterBox");
    // Selected first, so that the typed 5 replaces the old value instead of being added to its
    // digits.
    folds.selectAll();
    QTest::keyClicks(&folds, "5");
    const auto task = run(training);
    ASSERT_TRUE(task && !task->callback.hasError());
  }
  ASSERT_EQ(storage_->getLdaModels().size(), 1u);
  const auto model = storage_->getLdaModels().front();
  // The pipeline writes the accuracy as a fraction, in its own number format.
  EXPECT_DOUBLE_EQ(std::stod(model->getMetaValue("Tool/Parameters/Cross Validation Accuracy")), 1.0);

  fill("quarters-Model", {{"L2"}, {"R2"}});
  // The classes were never renamed in training and carry the names of their regions, L1 and R1,
  // although L2 and R2 are the regions tested here.
  EXPECT_EQ(classes().getClassName(0), "L1");
  EXPECT_EQ(classes().getClassName(1), "R1");
  {
    const auto task = run(dialog());
    ASSERT_TRUE(task && !task->callback.hasError());
    EXPECT_EQ(task->getMessage(), "Tested 50 Spectra \r\nCorrectly classified 50 Spectra \r\nAccuracy 100.00 %");
  }
  EXPECT_EQ(model->getMetaValue("Tool/Validation/Run-0/Accuracy in %"), "100");

  ModuleClassify classify(&model_, nullptr);
  show(classify);
  typeResultName(classify, "applied");
  auto& tree = child<RegionTreeWidget>(classify, "regionTree");
  checkRegion(tree, "L2");
  checkRegion(tree, "R2");
  {
    const auto task = run(classify);
    ASSERT_TRUE(task && !task->callback.hasError());
  }
  const auto labels = std::dynamic_pointer_cast<ms::Labels>(objectsNamed("applied-Labels").at(0));
  ASSERT_NE(labels, nullptr);
  // The label values are loaded before any spot is looked up.
  labels->load();
  // A label is the index of a class in the model: 0 is L1's class and 1 is R1's, so the untrained
  // quarter on each side must get its neighbour's index.
  for (const auto spot : l2_->getSpots()) EXPECT_EQ(labels->getLabel(spot), 0u) << spot;
  for (const auto spot : r2_->getSpots()) EXPECT_EQ(labels->getLabel(spot), 1u) << spot;
  EXPECT_EQ(labels->getMetaValue("NameOfClass1"), "R1");
}

}  // namespace
}  // namespace tavri::test
