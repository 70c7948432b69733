/*
 * Exercises the training dialog, which builds a model from classes of regions and either m/z
 * intervals or a component analysis. The fixture creates the dialog on first use, so a test
 * prepares regions, analyses or attributes in the project before it calls dialog() or fill().
 * fill() then enters a complete, valid form, and the test changes one thing and presses OK.
 * Accepted forms are judged by the task's record or the stored model, refused ones by the message
 * or the red frames. Parameterized suites cover the projection kinds, the spectrum count and the
 * cross validation limits.
 */
#include "src/Modules/ModuleClassificationTraining.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Storage/StorageObjectComboBox.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/SvmModel.h"
#include "tests/src/Modules/ClassModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// Compared in full with the prompt, so a change to the dialog's wording has to be repeated here.
constexpr const char* kTrainingSmoothingText =
    "The component analysis to project on was calculated with smoothing enabled. The smoothing option will be "
    "ignored for training, validation and classification.";

class ModuleClassificationTrainingTest : public ClassModuleTestProject {
protected:
  /// Made once the project is there: the stratification box reads its attributes.
  ModuleClassificationTraining& dialog() {
    // Later calls return the same dialog, so a project change made after the first call may come
    // too late for what the constructor reads.
    if (!dialog_) dialog_ = std::make_unique<ModuleClassificationTraining>(&model_, nullptr);
    return *dialog_;
  }
  ClassCreationTabWidget& classes() { return classTabs(dialog()); }
  QComboBox& box(const char* name) { return child<QComboBox>(dialog(), name); }
  QDoubleSpinBox& parameterBox() { return child<QDoubleSpinBox>(dialog(), "crossValidationParameterBox"); }
  MzRangeSelector& ranges() { return child<MzRangeSelector>(dialog(), "MzRangeBox"); }
  StorageObjectComboBox& projections() { return child<StorageObjectComboBox>(dialog(), "PcaBox"); }
  void typeParameter(const QString& value) {
    // Keys sent to a disabled box would not change its value, and the test would go on with the
    // old number.
    ASSERT_TRUE(parameterBox().isEnabled());
    parameterBox().selectAll();
    QTest::keyClicks(&parameterBox(), value);
  }
  /// Named "model", the classes checked (each named after its first region), the range chosen.
  void fill(const std::vector<std::vector<QString>>& regions, const QString& range = "Three") {
    show(dialog());
    typeResultName(dialog(), "model");
    for (std::size_t i = 0; i < regions.size(); ++i) {
      // The tab behind the last class is "+". With two classes open, the third list has i = 2,
      // which is not below 2, so tab 2 is clicked and a third class appears before its regions are
      // checked.
      if (static_cast<int>(i) >= classes().getNumberOfClasses()) clickTab(classes(), static_cast<int>(i));
      checkInClass(classes(), static_cast<int>(i), regions[i]);
    }
    // An empty range leaves the chooser untouched, for tests that pick a projection or nothing at
    // all.
    if (!range.isEmpty()) choose(ranges(), range);
  }
  /// The record of the task OK scheduled; the task ran without error.
  ms::MetaInformation trainedRecord() {
    const auto task = run(dialog());
    // EXPECT is used because ASSERT cannot be used in a function that returns a value; the null
    // check on the next line therefore has to stay.
    EXPECT_TRUE(task && !task->callback.hasError());
    return task ? task->getMetaInformation() : ms::MetaInformation();
  }
  // Adds a region directly below the root from explicit spot indices, which lets a test control
  // exactly how many spectra a class holds and which ones it shares.
  void addSpots(const std::string& name, std::vector<std::uint64_t> spots) {
    storage_->getRootRegion()->createSubRegion(name, ms::SpotList(std::move(spots)));
  }
  // isVisible() is also false while the parent window is hidden, so the dialog must be shown
  // first. Despite the parameter's name, it is used for input boxes as well as labels.
  bool rowShown(const char* label) { return child<QWidget>(dialog(), label).isVisible(); }

  // Null until dialog() is first called, so tests go through that accessor and not through this
  // pointer.
  std::unique_ptr<ModuleClassificationTraining> dialog_;
};

TEST_F(ModuleClassificationTrainingTest, OpensWithTwoClassesLdaAndNoCrossValidation) {
  show(dialog());
  EXPECT_EQ(dialog().windowTitle(), "Training");
  EXPECT_EQ(tabTitles(classes()), QStringList({"Class 1", "Class 2", "+"}));
  EXPECT_TRUE(classes().widget(0)->findChild<QLineEdit*>("classNameLineEdit")->isVisible());
  EXPECT_EQ(box("methodBox").currentText(), "Linear Discriminant Analysis");
  EXPECT_EQ(box("methodBox").itemText(1), "SVM (DEV)");
  EXPECT_EQ(box("crossValidationBox").currentText(), "None");
  EXPECT_FALSE(parameterBox().isEnabled());
  EXPECT_EQ(parameterBox().value(), 10);
  EXPECT_FALSE(rowShown("stratifyLabel"));
  EXPECT_FALSE(rowShown("stratifyBox"));
  QStringList attributes;
  // The attributes are already loaded although the row is hidden, so switching to a stratified
  // mode only has to reveal it.
  for (int i = 0; i < box("stratifyBox").count(); ++i) attributes << box("stratifyBox").itemText(i);
  EXPECT_TRUE(attributes.contains("Tissue") && attributes.contains("Side")) << attributes.join(",").toStdString();
  EXPECT_EQ(projections().getCurrentObject(), nullptr);
  EXPECT_TRUE(ranges().isEnabled());
}

TEST_F(ModuleClassificationTrainingTest, TheCrossValidationDecidesParameterAndStratification) {
  show(dialog());
  // The stratified modes are mixed with plain ones, so the row has to appear, disappear and appear
  // again, not just keep its first state.
  const std::vector<std::pair<const char*, bool>> modes = {
      {"Leave One Out", false},        {"k-fold", false}, {"Repeated random sub-sampling", false},
      {"stratify k-fold (DEV)", true}, {"None", false},   {"stratify Leave One Out (DEV)", true}};
  for (const auto& [mode, stratified] : modes) {
    chooseItem(box("crossValidationBox"), mode);
    EXPECT_EQ(rowShown("stratifyLabel"), stratified) << mode;
    EXPECT_EQ(rowShown("stratifyBox"), stratified) << mode;
  }
  chooseItem(box("crossValidationBox"), "k-fold");
  EXPECT_TRUE(parameterBox().isEnabled());
  EXPECT_EQ(parameterBox().text(), "10-fold");
  EXPECT_EQ(parameterBox().singleStep(), 1);
  chooseItem(box("crossValidationBox"), "Repeated random sub-sampling");
  EXPECT_EQ(parameterBox().text(), "10.00%");
  // The step follows the unit: whole folds above, hundredths of a percent here, matching the two
  // decimals shown.
  EXPECT_EQ(parameterBox().singleStep(), 0.01);
  // Choosing k-fold first sets the suffix that the last check expects, since "Leave One Out"
  // disables the box and leaves its text format alone.
  chooseItem(box("crossValidationBox"), "k-fold");
  chooseItem(box("crossValidationBox"), "Leave One Out");
  EXPECT_FALSE(parameterBox().isEnabled());
  EXPECT_EQ(parameterBox().suffix(), "-fold");
}

TEST_F(ModuleClassificationTrainingTest, RecordsTheCrossValidationAsShown) {
  fill({{"L1", "L2"}, {"R1", "R2"}});
  // The same dialog schedules three tasks in this test, so it must survive each OK.
  keepOpen(dialog());
  chooseItem(box("crossValidationBox"), "k-fold");
  auto record = trainedRecord();
  EXPECT_EQ(record.getValue("Tool/Parameters/Cross validation"), "k-fold");
  EXPECT_EQ(record.getValue("Tool/Parameters/Cross validation parameter"), "10-fold");
  // The property is recorded for plain k-fold too, with the first attribute of the box, even
  // though its row is hidden in this mode.
  EXPECT_EQ(record.getValue("Tool/Parameters/Cross validation property"), box("stratifyBox").itemText(0).toStdString());
  EXPECT_EQ(record.getValue("Tool/Parameters/Algorithm"), "Linear Discriminant Analysis");
  chooseItem(box("crossValidationBox"), "Repeated random sub-sampling");
  record = trainedRecord();
  EXPECT_EQ(record.getValue("Tool/Parameters/Cross validation parameter"), "10.00%");
  chooseItem(box("crossValidationBox"), "Leave One Out");
  record = trainedRecord();
  // The box still holds a value from the mode before, but a mode without a parameter must not
  // record it.
  EXPECT_FALSE(record.hasValue("Tool/Parameters/Cross validation parameter"));
  EXPECT_EQ(record.getValue("Tool/Parameters/Cross validation"), "Leave One Out");
}

TEST_F(ModuleClassificationTrainingTest, AProjectionTakesThePlaceOfTheIntervals) {
  // The first flag selects NMF over PCA and the second marks smoothing. Both analyses are stored
  // before the dialog is created.
  storeComponentAnalysis("PCA", false, false);
  storeComponentAnalysis("Smoothed", false, true);
  show(dialog());
  choose(projections(), "PCA");
  EXPECT_FALSE(ranges().isEnabled());
  EXPECT_FALSE(rowShown("normalizationBox"));
  EXPECT_FALSE(rowShown("intervalWidthBox"));
  // An analysis without smoothing is accepted silently; only the smoothed one below brings up the
  // notice.
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  choose(projections(), "");
  EXPECT_TRUE(ranges().isEnabled());
  EXPECT_TRUE(rowShown("normalizationBox"));
  EXPECT_TRUE(rowShown("intervalWidthBox"));
  // The notice has to come with each new choice, not once per dialog. Clearing the box at the end
  // of a round makes the next choice a real change.
  for (int time = 1; time <= 2; ++time) {
    // The answer has to be queued before the choice, because the prompt opens while the choice is
    // being made.
    prompts_.answer(QMessageBox::Ok);
    choose(projections(), "Smoothed");
    // Prompts accumulate over the rounds, so the count equals the round number. ASSERT also guards
    // the back() calls that follow.
    ASSERT_EQ(prompts_.asked().size(), static_cast<std::size_t>(time));
    EXPECT_EQ(prompts_.asked().back().kind, ScriptedPrompts::Kind::Information);
    EXPECT_EQ(prompts_.asked().back().title, "Information");
    EXPECT_EQ(prompts_.asked().back().text, kTrainingSmoothingText);
    choose(projections(), "");
  }
}

// A PCA is projected scaled, an NMF unscaled: each trains a model that names its projection.
class ModuleClassificationTrainingProjection : public ModuleClassificationTrainingTest,
                                               public testing::WithParamInterface<bool> {};

TEST_P(ModuleClassificationTrainingProjection, TrainsOnTheComponents) {
  const bool nmf = GetParam();
  const auto analysis = storeComponentAnalysis("Analysis", nmf, false);
  ASSERT_NE(analysis, nullptr);
  // No intervals are chosen, as the projection picked next takes their place.
  fill({{"L1"}, {"R1"}}, "");
  choose(projections(), "Analysis");
  const auto record = trainedRecord();
  EXPECT_EQ(record.getValue("Tool/Input Data/Projection"), analysis->getId());
  EXPECT_EQ(record.getValue("Tool/Input Data/1"), "");
  // With a projection the normalization and interval width rows are hidden: the first is recorded
  // as "none", the second not at all.
  EXPECT_EQ(record.getValue("Tool/Parameters/Normalization"), "none");
  EXPECT_FALSE(record.hasValue("Tool/Parameters/Interval Width"));
  const auto models = storage_->getLdaModels();
  ASSERT_EQ(models.size(), 1u);
  // The model carries the identifier of its analysis, so the link to the projection outlives the
  // task.
  EXPECT_EQ(models[0]->getMetaValue("Tool/Input Data/Projection"), analysis->getId());
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleClassificationTrainingProjection, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NMF" : "PCA"; });

// This refusal comes without a message, so it presses OK directly and checks that nothing was
// scheduled or asked. Both choosers are framed because either one would satisfy the dialog.
TEST_F(ModuleClassificationTrainingTest, WithoutIntervalsOrProjectionBothChoosersAreFramed) {
  fill({{"L1"}, {"R1"}}, "");
  pressOk(dialog());
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_EQ(ranges().styleSheet(), redFrame("MzRangeBox"));
  EXPECT_EQ(projections().styleSheet(), redFrame("PcaBox"));
}

TEST_F(ModuleClassificationTrainingTest, AnUnnamedClassIsRefused) {
  fill({{"L1"}, {"R1"}});
  auto& name = *classes().widget(1)->findChild<QLineEdit*>("classNameLineEdit");
  // Confirms that the class took the name of its first region; otherwise deleting the text would
  // prove nothing.
  ASSERT_EQ(name.text(), "R1");
  name.selectAll();
  QTest::keyClick(&name, Qt::Key_Delete);
  // Messages count classes from 1, so the widget at index 1 is "Class 2".
  expectRefusal(dialog(), "Class 2 has no name");
}

TEST_F(ModuleClassificationTrainingTest, ANamedClassWithoutRegionsIsRefused) {
  // The first class gets no region and therefore no automatic name. It is typed below, so that the
  // missing data and not the missing name is refused.
  fill({{}, {"R1"}});
  clickTab(classes(), 0);
  QTest::keyClicks(classes().widget(0)->findChild<QLineEdit*>("classNameLineEdit"), "Left");
  expectRefusal(dialog(), "Class 1 has no training data");
}

// One run of the spectrum count check: the regions of both classes, the training method and the
// expected outcome.
struct TrainingSpotsCase {
  const char* name;
  std::vector<QString> one;
  std::vector<QString> two;
  const char* method;
  const char* error;  // nullptr: the task is scheduled
};

class ModuleClassificationTrainingSpots : public ModuleClassificationTrainingTest,
                                          public testing::WithParamInterface<TrainingSpotsCase> {};

// The number of distinct spots in all classes together is compared with the number of chosen
// intervals, and only for LDA.
TEST_P(ModuleClassificationTrainingSpots, LdaNeedsMoreSpectraThanIntervals) {
  // Left spots 0-2 (twice, as P3 and Q3), right spots 5-7.
  addSpots("P3", {0, 1, 2});
  addSpots("Q3", {0, 1, 2});
  addSpots("P2", {5, 6});
  addSpots("P1", {7});
  const auto& param = GetParam();
  // The regions have to exist before this call, which creates the dialog and checks them by name.
  fill({param.one, param.two}, "Six");
  chooseItem(box("methodBox"), param.method);
  if (param.error) {
    expectRefusal(dialog(), param.error);
    return;
  }
  pressOk(dialog());
  EXPECT_EQ(tasks_.scheduled().size(), 1u);
  EXPECT_THAT(prompts_.asked(), IsEmpty());
}

// Against six intervals, P3 and P2 give 3 + 2 = 5 spots and are refused, while adding P1 gives 6
// and is scheduled. P3 with Q3 and P2 lists 3 + 3 + 2 = 8 spots, but only 5 are distinct, so it is
// refused as well. The SVM case uses the same five spots and passes.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleClassificationTrainingSpots,
    testing::Values(
        TrainingSpotsCase{"FiveSpots", {"P3"}, {"P2"}, "Linear Discriminant Analysis",
                          "The LDA training needs more spectra (5 selected) than m/z intervals (6 selected)"},
        TrainingSpotsCase{"SixSpots", {"P3"}, {"P2", "P1"}, "Linear Discriminant Analysis", nullptr},
        TrainingSpotsCase{"SharedSpotsCountOnce", {"P3", "Q3"}, {"P2"}, "Linear Discriminant Analysis",
                          "The LDA training needs more spectra (5 selected) than m/z intervals (6 selected)"},
        TrainingSpotsCase{"SvmIsNotChecked", {"P3"}, {"P2"}, "SVM (DEV)", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One run of the cross validation check: the mode, an optional typed value and whether the project
// loses its attributes first.
struct TrainingParameterCase {
  const char* name;
  const char* mode;
  const char* parameter;  // nullptr: left at 10
  bool withoutAttributes;
  const char* error;
};

class ModuleClassificationTrainingParameter : public ModuleClassificationTrainingTest,
                                              public testing::WithParamInterface<TrainingParameterCase> {};

TEST_P(ModuleClassificationTrainingParameter, RefusesACrossValidationThatCannotRun) {
  const auto& param = GetParam();
  if (param.withoutAttributes) {
    // This has to happen before fill(), because the dialog reads the attributes when it is
    // created.
    for (const auto& attribute : storage_->getAttributeRegions()) storage_->removeObject(*attribute);
  }
  fill({{"L1"}, {"R1"}});
  chooseItem(box("crossValidationBox"), param.mode);
  if (param.parameter) typeParameter(param.parameter);
  expectRefusal(dialog(), param.error);
}

// The fold cases sit just below the limit of 2, for plain and stratified k-fold alike. A
// percentage of exactly 0 is refused, so that end of the range is excluded.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleClassificationTrainingParameter,
    testing::Values(
        TrainingParameterCase{"OneFold", "k-fold", "1", false, "The number of folds must be at least 2"},
        TrainingParameterCase{"NoFold", "k-fold", "0", false, "The number of folds must be at least 2"},
        TrainingParameterCase{"OneStratifiedFold", "stratify k-fold (DEV)", "1", false,
                              "The number of folds must be at least 2"},
        TrainingParameterCase{"NoPercent", "Repeated random sub-sampling", "0", false,
                              "The percentage must lie between 0 and 100"},
        TrainingParameterCase{"NoAttribute", "stratify Leave One Out (DEV)", nullptr, true,
                              "Choose an attribute to stratify by"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleClassificationTrainingTest, StoresAModelWithTheClassesAndTheCrossValidation) {
  // Three lists make fill() open a third class tab, and the first region of each list supplies the
  // class name until it is changed.
  fill({{"L1", "L2"}, {"R1"}, {"R2", "E", "S"}});
  clickTab(classes(), 1);
  auto& name = *classes().widget(1)->findChild<QLineEdit*>("classNameLineEdit");
  name.selectAll();
  // Renaming after the regions were checked must win over the automatic name R1, both in
  // NameOfClass1 and in the group key below.
  QTest::keyClicks(&name, "Right");
  chooseItem(box("crossValidationBox"), "k-fold");
  typeParameter("5");
  {
    // The handle is confined to this block, so it is gone when the project is reopened.
    const auto task = run(dialog());
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->callback.hasError());
  }
  reopenAfterTasks();
  const auto models = storage_->getLdaModels();
  ASSERT_EQ(models.size(), 1u);
  const auto record = models[0]->getMetaInformation();
  // The typed result name is extended with "-Model" for the stored object.
  EXPECT_EQ(models[0]->getName().toString(), "model-Model");
  EXPECT_EQ(record.getValue("NameOfClass0"), "L1");
  EXPECT_EQ(record.getValue("ColorOfClass0"), "#aa0000");
  EXPECT_EQ(record.getValue("NameOfClass1"), "Right");
  EXPECT_EQ(record.getValue("ColorOfClass1"), "#0000aa");
  EXPECT_EQ(record.getValue("NameOfClass2"), "R2");
  // The pipeline writes the folds with its own number format.
  EXPECT_THAT(record.getValue("Tool/Parameters/Cross Validation Mode"), testing::MatchesRegex("5(\\.0*)?-Fold"));
  // The accuracy depends on the data and the folds, so only its presence is checked.
  EXPECT_NE(record.getValue("Tool/Parameters/Cross Validation Accuracy"), "");
  // Numbering starts at 2 and continues across the classes: 2 + 1 + 3 regions take 2 to 7.
  const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"Class L1", {"2", "3"}}, {"Class Right", {"4"}}, {"Class R2", {"5", "6", "7"}}};
  for (const auto& [group, numbers] : groups) {
    for (const auto& number : numbers) {
      EXPECT_NE(record.getValue("Tool/Input Data/" + group + "/" + number), "") << group << " " << number;
    }
  }
  // Number 4 belongs to the second class, so it must not also turn up under the first.
  EXPECT_EQ(record.getValue("Tool/Input Data/Class L1/4"), "");
}

}  // namespace
}  // namespace tavri::test
