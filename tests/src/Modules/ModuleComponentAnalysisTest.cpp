/*
 * Checks the component analysis dialog: its defaults, how its controls depend on each other, what
 * it refuses, and what the scheduled task computes and records. The fixture adds a right half, a
 * two-spot region and a range with repeated intervals to the inherited project, and its helpers
 * fill the dialog, press OK and fetch the stored result by name. Parameterised tests cover the
 * methods, the refusals and the spectrum modes. Most go through the dialog; the last builds a task
 * by hand to reach a combination that the dialog rules out.
 */
#include "src/Modules/ModuleComponentAnalysis.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <boost/numeric/ublas/matrix.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/tasks/TaskProcessor.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ComponentAnalysisTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/src/Modules/ModuleDialogTest.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The fixture's project with the right half "R" beside A (the left half), the two-spot region
// "S" and a range whose five intervals normalise to three.
class ModuleComponentAnalysisTest : public ModuleDialogTest<ModuleComponentAnalysis> {
protected:
  void SetUp() override {
    // The inherited set-up comes first, because the lines after it add to the project it creates.
    ModuleTestProject::SetUp();
    // Kept as a member for the tests; one that reopens the project has to let go of it first.
    r_ = addRightHalf();
    // Two spots are just few enough for three components to be too many.
    storage_->getRootRegion()->createSubRegion("S", ms::SpotList({0, 1}));
    // 149-151 and 249-251 appear twice, so five entries come down to the three distinct intervals
    // around 150, 200 and 250.
    storage_->addMzRange({{149, 151}, {149, 151}, {199, 201}, {249, 251}, {249, 251}}, ms::ObjectName("Doubled"));
  }

  RegionTreeWidget& tree() { return child<RegionTreeWidget>("regionTree"); }
  MzRangeSelector& selector() { return child<MzRangeSelector>("mzRangeSelector"); }
  QComboBox& methodBox() { return child<QComboBox>("methodBox"); }
  QComboBox& scalingBox() { return child<QComboBox>("scalingBox"); }
  QComboBox& denoisingBox() { return child<QComboBox>("denoisingBox"); }
  QSpinBox& componentsBox() { return child<QSpinBox>("componentsBox"); }
  void setComponents(int components) { typeInto(componentsBox(), components); }
  /// Named "ca", the regions checked, the range chosen.
  void fill(const std::vector<QString>& regions, const QString& range = "Six") {
    // The dialog is shown before anything is typed or clicked. Tests that need another method,
    // mode or number of components set it after this call.
    show(dialog_);
    typeResultName(dialog_, "ca");
    for (const auto& region : regions) checkRegion(tree(), region);
    // An empty region list or an empty range name makes the incomplete inputs of the refusal
    // cases.
    choose(selector(), range);
  }
  /// Presses OK; the task it scheduled, once it ran.
  std::shared_ptr<ComponentAnalysisTask> run() { return runFrom<ComponentAnalysisTask>(dialog_); }
  std::shared_ptr<ms::ComponentAnalysis> stored(const std::string& name = "ca") const {
    const auto found = objectsNamed(name);
    // Reports a missing or doubled result without ending the test. The returned pointer is null
    // when nothing was found, and also when the object is not a component analysis, so callers
    // assert on it.
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ms::ComponentAnalysis>(found[0]);
  }

  std::shared_ptr<ms::Region> r_;
};

TEST_F(ModuleComponentAnalysisTest, OpensWithItsDefaults) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Component Analysis");
  EXPECT_TRUE(child<QRadioButton>("allSpectraButton").isChecked());
  // Clicking one of the other buttons must release the default.
  clickRadio("skylineSpectraButton");
  EXPECT_FALSE(child<QRadioButton>("allSpectraButton").isChecked()) << "the three buttons exclude each other";
  EXPECT_FALSE(methodBox().isEditable());
  EXPECT_EQ(methodBox().currentText(), "pLSA with random initialization");
  EXPECT_EQ(scalingBox().currentText(), "None");
  // The default method is a pLSA, and scaling can be changed only for PCA.
  EXPECT_FALSE(scalingBox().isEnabled());
  // Text and item data are compared together: the data is the value behind a row, so a row that
  // moved or got another number would show here.
  std::vector<std::pair<QString, int>> denoising;
  for (int row = 0; row < denoisingBox().count(); ++row) {
    denoising.emplace_back(denoisingBox().itemText(row), denoisingBox().itemData(row).toInt());
  }
  EXPECT_THAT(denoising, ElementsAre(std::pair{QString("None"), 0}, std::pair{QString("Weak"), 1},
                                     std::pair{QString("Medium"), 2}, std::pair{QString("Strong"), 3},
                                     std::pair{QString("Very Strong"), 4}));
  std::vector<std::pair<QString, int>> scalings;
  for (int row = 0; row < scalingBox().count(); ++row) {
    scalings.emplace_back(scalingBox().itemText(row), scalingBox().itemData(row).toInt());
  }
  EXPECT_THAT(scalings, ElementsAre(std::pair{QString("None"), 0}, std::pair{QString("Unit variance"), 1},
                                    std::pair{QString("Level"), 2}, std::pair{QString("Pareto"), 3},
                                    std::pair{QString("Min-Max"), 4}));
  // Five is also more than some regions or ranges allow, which is refused only when OK is pressed.
  EXPECT_EQ(componentsBox().value(), 5);
  EXPECT_EQ(selector().getText(), " < None >");
  EXPECT_TRUE(tree().isVisible() && tree().height() > 0);
}

TEST_F(ModuleComponentAnalysisTest, TheComponentsBoxStopsAtTwoAndAHundred) {
  show(dialog_);
  // Each limit is typed first and then pushed one step further with an arrow key; the value must
  // not move to 101 or to 1.
  setComponents(100);
  QTest::keyClick(&componentsBox(), Qt::Key_Up);
  EXPECT_EQ(componentsBox().value(), 100);
  setComponents(2);
  QTest::keyClick(&componentsBox(), Qt::Key_Down);
  EXPECT_EQ(componentsBox().value(), 2);
}

// One row of the method box with what it must hand to the task. The pca flag stands for all that
// differs with PCA: the enabled scaling box, its preset and the recorded scaling.
struct ComponentAnalysisMethodCase {
  const char* method;
  int itemData;
  ComponentAnalysisTask::Algorithm algorithm;
  math::componentanalysis::InitializationMode initialization;
  bool pca;
};

class ModuleComponentAnalysisMethod : public ModuleComponentAnalysisTest,
                                      public testing::WithParamInterface<ComponentAnalysisMethodCase> {};

TEST_P(ModuleComponentAnalysisMethod, GivesTheTaskItsAlgorithmAndStart) {
  const auto& param = GetParam();
  // The inputs stay the same for every method, so a difference in the task comes from the method
  // box alone.
  fill({"C"});
  // The default of five is lowered to two, well within the spectra of C and the intervals of the
  // range.
  setComponents(2);
  chooseItem(methodBox(), param.method);
  // Item data and row differ: "pLSA with deterministic initialization" is the second row but
  // carries 2, and PCA below it carries 1.
  EXPECT_EQ(methodBox().currentData().toInt(), param.itemData);
  // Choosing a method sets the scaling as well: PCA presets "Unit variance" and frees the box, the
  // others lock it at "None".
  EXPECT_EQ(scalingBox().currentText(), param.pca ? "Unit variance" : "None");
  EXPECT_EQ(scalingBox().isEnabled(), param.pca);
  const auto task = run();
  ASSERT_TRUE(task);
  EXPECT_EQ(task->algorithm, param.algorithm);
  EXPECT_EQ(task->initialization, param.initialization);
  EXPECT_EQ(task->scaling, param.pca ? ComponentAnalysisTask::Scaling::UNIT_VARIANCE : ComponentAnalysisTask::Scaling::NONE);
  EXPECT_EQ(task->components, 2u);
  const auto& record = task->getMetaInformation();
  // The record takes the text of the box as it stands, including "(DEV)", so rewording a row
  // changes what is written to projects.
  EXPECT_EQ(record.getValue("Tool/Parameters/Algorithm"), param.method);
  // Counts the key instead of reading its value, so that a scaling recorded as empty would not
  // pass for one that is absent.
  EXPECT_EQ(record.getValues().count("Tool/Parameters/Scaling"), param.pca ? 1u : 0u);
  if (param.pca) EXPECT_EQ(record.getValue("Tool/Parameters/Scaling"), "Unit variance");
}

using CaAlgorithm = ComponentAnalysisTask::Algorithm;
// Short names for the two starting modes, which keep the table below readable. PCA is listed with
// the random one, the value its task is expected to carry.
constexpr auto kCaRandom = math::componentanalysis::RANDOM_INITIALIZATION;
constexpr auto kCaSvd = math::componentanalysis::SVD_INITIALIZATION;

// The box's order is not the order of its item data.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleComponentAnalysisMethod,
    testing::Values(
        ComponentAnalysisMethodCase{"pLSA with random initialization", 0, CaAlgorithm::PLSA, kCaRandom, false},
        ComponentAnalysisMethodCase{"pLSA with deterministic initialization", 2, CaAlgorithm::PLSA, kCaSvd, false},
        ComponentAnalysisMethodCase{"PCA", 1, CaAlgorithm::PCA, kCaRandom, true},
        ComponentAnalysisMethodCase{"AIC PLSA (DEV)", 3, CaAlgorithm::AIC_PLSA, kCaRandom, false},
        ComponentAnalysisMethodCase{"NMF (Kullback-Leibler) with random initialization (DEV)", 4, CaAlgorithm::NMF_KL,
                                    kCaRandom, false},
        ComponentAnalysisMethodCase{"NMF (Kullback-Leibler) with SVD initialization (DEV)", 5, CaAlgorithm::NMF_KL,
                                    kCaSvd, false}),
    [](const auto& info) { return moduleDialogTestName(info.param.method); });

TEST_F(ModuleComponentAnalysisTest, ListsTheMethodsInTheirOrder) {
  // The first four rows are compared as full texts, the two NMF rows only by the parts that tell
  // them apart.
  show(dialog_);
  std::vector<QString> methods;
  for (int row = 0; row < methodBox().count(); ++row) methods.push_back(methodBox().itemText(row));
  ASSERT_EQ(methods.size(), 6u);
  EXPECT_THAT(std::vector<QString>(methods.begin(), methods.begin() + 4),
              ElementsAre("pLSA with random initialization", "pLSA with deterministic initialization", "PCA",
                          "AIC PLSA (DEV)"));
  for (const int row : {4, 5}) {
    EXPECT_TRUE(methods[row].contains("NMF") && methods[row].endsWith(" (DEV)")) << methods[row].toStdString();
  }
  EXPECT_TRUE(methods[5].contains("SVD")) << "the second NMF starts from an SVD";
}

TEST_F(ModuleComponentAnalysisTest, SwitchingBackFromPcaScalesByNone) {
  show(dialog_);
  chooseItem(methodBox(), "PCA");
  // "Pareto" differs from both the preset and "None", so it shows whether a user's choice outlives
  // a change of method. It does not: leaving PCA gives "None", and coming back gives "Unit
  // variance" again.
  chooseItem(scalingBox(), "Pareto");
  chooseItem(methodBox(), "pLSA with deterministic initialization");
  EXPECT_EQ(scalingBox().currentText(), "None");
  EXPECT_FALSE(scalingBox().isEnabled());
  chooseItem(methodBox(), "PCA");
  EXPECT_EQ(scalingBox().currentText(), "Unit variance");
}

class ModuleComponentAnalysisRegionSpectra : public ModuleComponentAnalysisTest,
                                             public testing::WithParamInterface<const char*> {};

TEST_P(ModuleComponentAnalysisRegionSpectra, AreNotDenoised) {
  show(dialog_);
  // Set before the mode changes, so there is a value to be taken back.
  chooseItem(denoisingBox(), "Strong");
  clickRadio(GetParam());
  EXPECT_EQ(denoisingBox().currentText(), "None");
  EXPECT_FALSE(denoisingBox().isEnabled());
  // Going back to individual spectra frees the box but does not bring "Strong" back; the user has
  // to choose again.
  clickRadio("allSpectraButton");
  EXPECT_TRUE(denoisingBox().isEnabled());
  EXPECT_EQ(denoisingBox().currentText(), "None");
  chooseItem(denoisingBox(), "Weak");
  EXPECT_EQ(denoisingBox().currentText(), "Weak");
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleComponentAnalysisRegionSpectra,
                         testing::Values("meanSpectraButton", "skylineSpectraButton"),
                         [](const auto& info) { return info.index == 0 ? std::string("Mean") : std::string("Skyline"); });

// One input the dialog must turn down. Each case sets either error, for a message, or framed, for
// the widget that gets the red frame, and leaves the other null.
struct ComponentAnalysisRefusalCase {
  const char* name;
  std::vector<QString> regions;
  const char* button;
  int components;
  const char* range;
  const char* error;  // nullptr: a red frame instead
  const char* framed;
};

class ModuleComponentAnalysisRefusal : public ModuleComponentAnalysisTest,
                                       public testing::WithParamInterface<ComponentAnalysisRefusalCase> {};

TEST_P(ModuleComponentAnalysisRefusal, RefusesAndKeepsTheDialogOpen) {
  const auto& param = GetParam();
  // The spectrum mode and the number of components are set after the regions and the range, so
  // every case reaches OK with all its inputs in place.
  fill(param.regions, param.range);
  clickRadio(param.button);
  setComponents(param.components);
  pressOkExpectingRefusal(param.error, param.framed);
}

// Each limit has its own message, so a case also shows which of the two was broken.
constexpr const char* kCaTooFewSpectra = "Number of components cannot be greater than the number of input Spectra.";
constexpr const char* kCaTooFewIntervals = "Number of components cannot be greater than the number of m/z intervals.";

// Each case is meant to fail for one reason. Seven components stay below the 50 spots of A, so
// only the intervals can object, and three components for S stay below the intervals but exceed
// its two spots. For "Doubled" four components would pass against the five entries and fail only
// against the three distinct ones. With a single mean spectrum two components are too many as
// well, yet the message about regions has to come first.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleComponentAnalysisRefusal,
    testing::Values(
        ComponentAnalysisRefusalCase{"NoRegion", {}, "allSpectraButton", 5, "Six", nullptr, "regionTree"},
        ComponentAnalysisRefusalCase{"NoRange", {"A"}, "allSpectraButton", 5, "", nullptr, "mzRangeSelector"},
        ComponentAnalysisRefusalCase{"OneMeanSpectrum", {"A"}, "meanSpectraButton", 2, "Six",
                                     "Specify at least 2 Regions", nullptr},
        ComponentAnalysisRefusalCase{"OneSkylineSpectrum", {"B"}, "skylineSpectraButton", 2, "Six",
                                     "Specify at least 2 Regions", nullptr},
        ComponentAnalysisRefusalCase{"EmptyRange", {"A"}, "allSpectraButton", 5, "Empty",
                                     "Specified m/z intervals are empty", nullptr},
        // Two mean spectra for five components: the analysis would keep two.
        ComponentAnalysisRefusalCase{"MoreComponentsThanMeanSpectra", {"A", "R"}, "meanSpectraButton", 5, "Six",
                                     kCaTooFewSpectra, nullptr},
        ComponentAnalysisRefusalCase{"MoreComponentsThanSkylineSpectra", {"A", "R"}, "skylineSpectraButton", 3,
                                     "Six", kCaTooFewSpectra, nullptr},
        // S holds two spots.
        ComponentAnalysisRefusalCase{"MoreComponentsThanSpots", {"S"}, "allSpectraButton", 3, "Six", kCaTooFewSpectra,
                                     nullptr},
        ComponentAnalysisRefusalCase{"MoreComponentsThanIntervals", {"A"}, "allSpectraButton", 7, "Six",
                                     kCaTooFewIntervals, nullptr},
        // Five intervals, of which two repeat: three are left to analyse.
        ComponentAnalysisRefusalCase{"MoreComponentsThanDistinctIntervals", {"A"}, "allSpectraButton", 4, "Doubled",
                                     kCaTooFewIntervals, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleComponentAnalysisTest, CountsSpotsSharedByRegionsOnce) {
  // C lies inside A: its 25 spots count once among A's 50.
  fill({"C", "S"});
  setComponents(2);
  const auto task = run();
  ASSERT_TRUE(task);
  // Neither a question from the dialog nor an error from the run may appear.
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_THAT(reports_.errors, IsEmpty());
}

TEST_F(ModuleComponentAnalysisTest, ComponentsUpToTheSpectraAndIntervalsPass) {
  // Two mean spectra, one for each region, and three distinct intervals: two components sit
  // exactly on the first limit and must pass.
  fill({"A", "R"}, "Doubled");
  clickRadio("meanSpectraButton");
  setComponents(2);
  chooseItem(methodBox(), "PCA");
  const auto task = run();
  ASSERT_TRUE(task);
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto analysis = stored();
  ASSERT_TRUE(analysis);
  // Multiplying both sizes gives 6 whichever way round the matrix is stored. Had the repeated
  // intervals been kept, it would be 2 * 5 = 10.
  EXPECT_EQ(analysis->getBaseVectors().size1() * analysis->getBaseVectors().size2(), 2u * 3u)
      << "two components over the three distinct intervals";
}

// Ties a radio button to the text in the record and to the mode in the task.
struct ComponentAnalysisModeCase {
  const char* button;
  const char* text;
  ComponentAnalysisTask::SpectrumMode mode;
};

class ModuleComponentAnalysisRecord : public ModuleComponentAnalysisTest,
                                      public testing::WithParamInterface<ComponentAnalysisModeCase> {};

TEST_P(ModuleComponentAnalysisRecord, RecordsTheParametersAndInputs) {
  const auto& param = GetParam();
  fill({"A", "R"});
  clickRadio(param.button);
  // Two is the most that the mean and skyline modes allow with two regions.
  setComponents(2);
  chooseItem(methodBox(), "PCA");
  {
    // The block gives up the test's own pointer to the task, which would otherwise outlast the
    // reopening below.
    const auto task = run();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->spectrumMode, param.mode);
    EXPECT_THAT(reports_.errors, IsEmpty());
  }
  // Read back from the file: the tasks let go of the project first (the worker lets go of a
  // task before it takes the next).
  waitUntilIdle();
  tasks_.clear();
  // The region belongs to the project about to be closed, so this pointer is dropped with the
  // tasks. A and R are looked up again by name afterwards.
  r_ = nullptr;
  reopen();
  const auto analysis = stored();
  ASSERT_TRUE(analysis);
  // Tells a missing key from one with an empty value, which a plain read might not.
  auto meta = [&](const std::string& key) {
    return analysis->hasMetaValue(key) ? analysis->getMetaValue(key) : std::string("<absent>");
  };
  EXPECT_EQ(meta("Tool/Name"), "Component Analysis");
  EXPECT_EQ(meta("Tool/Parameters/Denoising"), "None");
  EXPECT_EQ(meta("Tool/Parameters/Algorithm"), "PCA");
  EXPECT_EQ(meta("Tool/Parameters/Number of components"), "2");
  EXPECT_EQ(meta("Tool/Parameters/Spectrum mode"), param.text);
  EXPECT_EQ(meta("Tool/Parameters/Scaling"), "Unit variance");
  // "Six" is no threshold range, so no threshold may be written. The test with the range
  // "Threshold" covers the opposite case.
  EXPECT_EQ(meta("Tool/Parameters/MzRange threshold"), "<absent>");
  const auto six = objectsNamed("Six");
  ASSERT_EQ(six.size(), 1u);
  // The m/z range is input 1 and the regions follow in order: A is 2 and R is 3. The region hashes
  // use the same numbers, so R's hash stands under 3 as well.
  EXPECT_EQ(meta("Tool/Input Data/1"), six[0]->getId());
  std::shared_ptr<ms::Region> a;
  std::shared_ptr<ms::Region> r;
  for (const auto& region : storage_->getRootRegion()->getSubRegions()) {
    if (region->getName().toString() == "A") a = region;
    if (region->getName().toString() == "R") r = region;
  }
  ASSERT_TRUE(a && r);
  EXPECT_EQ(meta("Tool/Input Data/2"), a->getId());
  EXPECT_EQ(meta("Tool/Input Data/3"), r->getId());
  EXPECT_EQ(meta("Tool/Input Data/RegionHashes/3"), r->getHash());
  // The stored object must have the type of the chosen method, not just the common base type.
  EXPECT_NE(std::dynamic_pointer_cast<ms::PCA>(analysis), nullptr);
  const auto positions = analysis->getSamplePositions();
  ASSERT_TRUE(positions);
  EXPECT_EQ(positions->getName().toString(), "SamplePositions of ca");
}

// All three modes run over the same two halves with PCA; the mode's text also names the test.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleComponentAnalysisRecord,
    testing::Values(ComponentAnalysisModeCase{"allSpectraButton", "Individual", ComponentAnalysisTask::SpectrumMode::INDIVIDUAL},
                    ComponentAnalysisModeCase{"meanSpectraButton", "Mean", ComponentAnalysisTask::SpectrumMode::MEAN},
                    ComponentAnalysisModeCase{"skylineSpectraButton", "Skyline", ComponentAnalysisTask::SpectrumMode::SKYLINE}),
    [](const auto& info) { return std::string(info.param.text); });

TEST_F(ModuleComponentAnalysisTest, APcaOfBothHalvesSeparatesThemOnItsFirstComponent) {
  // A and R together cover the whole square, which is why the number of spots is compared with
  // kSide * kSide.
  fill({"A", "R"});
  setComponents(2);
  chooseItem(methodBox(), "PCA");
  chooseItem(denoisingBox(), "Weak");
  ASSERT_TRUE(run());
  EXPECT_THAT(reports_.errors, IsEmpty());
  const auto analysis = std::dynamic_pointer_cast<ms::PCA>(stored());
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->getMetaValue("Tool/Parameters/Denoising"), "Weak");
  const auto scores = analysis->getCoefficients();
  const auto spots = analysis->getSpots().toVector();
  // Column i of the scores belongs to entry i of the spots; the loop relies on the two having the
  // same length.
  ASSERT_EQ(scores.size2(), spots.size());
  ASSERT_EQ(spots.size(), kSide * kSide);
  // The sign of a principal component is arbitrary, so the test cannot ask for a positive left
  // side. It collects the signs seen on each side and asks for one sign per side and for the two
  // to differ.
  std::set<bool> leftSigns;
  std::set<bool> rightSigns;
  for (std::size_t column = 0; column < spots.size(); ++column) {
    // The remainder is the spot's column in the square: with a side of ten, spot 23 is in column 3
    // and counts as left, spot 27 in column 7 and counts as right.
    const bool left = spots[column] % kSide < kSide / 2;
    (left ? leftSigns : rightSigns).insert(scores(0, column) > 0);
  }
  // A single spot with the other sign would make this set hold both values.
  ASSERT_EQ(leftSigns.size(), 1u);
  ASSERT_EQ(rightSigns.size(), 1u);
  EXPECT_NE(*leftSigns.begin(), *rightSigns.begin());
}

TEST_F(ModuleComponentAnalysisTest, AnAicPlsaIsStoredAsAPlsa) {
  fill({"C"});
  setComponents(2);
  // The AIC variant has an algorithm value of its own in the task but no result type of its own.
  chooseItem(methodBox(), "AIC PLSA (DEV)");
  ASSERT_TRUE(run());
  EXPECT_THAT(reports_.errors, IsEmpty());
  EXPECT_NE(std::dynamic_pointer_cast<ms::PLSA>(stored()), nullptr);
}

TEST_F(ModuleComponentAnalysisTest, AThresholdRangeIsRecordedWithItsThreshold) {
  // Set before OK is pressed, since the task's record describes the range as it was used; mode 0
  // is the one recorded as "Lower".
  threshold_->setThresholdMode(0);
  fill({"C"}, "Threshold");
  setComponents(2);
  const auto task = run();
  ASSERT_TRUE(task);
  // Read from the task's own record, so this test needs no reopening.
  EXPECT_EQ(task->getMetaInformation().getValue("Tool/Parameters/MzRange threshold"), "0.5");
  EXPECT_EQ(task->getMetaInformation().getValue("Tool/Parameters/MzRange threshold mode"), "Lower");
}

// The dialog cannot ask for this: it never denoises region spectra.
TEST_F(ModuleComponentAnalysisTest, APipelineThatCannotRunReportsItsReasonThenRefuses) {
  // Filled field by field and scheduled directly, so none of the dialog's checks apply.
  auto task = std::make_shared<ComponentAnalysisTask>(storage_);
  task->regions = {a_, b_};
  task->intervals = six_->getIntervals();
  task->spectrumMode = ComponentAnalysisTask::SpectrumMode::MEAN;
  // Weak smoothing together with mean spectra is the combination that cannot run. Two regions and
  // two components are otherwise within the limits.
  task->smoothing = ms::pipeline::SmoothingStrength::WEAK;
  task->components = 2;
  task->setResultName("ca");
  TaskProcessor::instance().schedule(task);
  tasks_.waitFinished(task);
  ASSERT_FALSE(reports_.errors.empty());
  // The reason is reported first and the general refusal last, so the last entry is compared.
  EXPECT_EQ(reports_.errors.back(), "Cannot execute component analysis");
  // A refused run must leave nothing behind, neither in the project nor in the task's results.
  EXPECT_TRUE(objectsNamed("ca").empty());
  EXPECT_THAT(task->getResults(), IsEmpty());
}

}  // namespace
}  // namespace tavri::test
