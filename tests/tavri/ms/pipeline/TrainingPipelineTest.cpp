/*
 * Checks the training pipeline node end to end: which combinations of inputs make it ready, what
 * it stores and delivers for different trainers, and how it ends on failure or cancellation. A
 * shared fixture holds a project split into a left and a right half, a feed of default inputs and
 * the ports that receive the results. A test adjusts the feed, copies it into a Training with
 * feedTraining, and then, except for the readiness table, starts it through run(), which connects
 * the ports and returns the event log. The assertions compare that log, the port values and the
 * storage contents. Changes to the feed must come before feedTraining, and run() must come after
 * it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/StructuralSvmTrainer.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/math/componentanalysis/InitializationMode.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/pipeline/Classify.h"
#include "tavri/ms/pipeline/ComponentAnalysis.h"
#include "tavri/ms/pipeline/Training.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/CompositeTestProject.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::HalvesProject;
using tavri::test::TrainingFeed;
using ProjectionMode = ProjectionSpectraIteratorProxy::Mode;
using Objects = std::vector<std::shared_ptr<StorageObject>>;
using Watch = tavri::test::PortWatchLog<Objects>;

std::vector<std::string> trainingNames(const Objects& objects) {
  std::vector<std::string> names;
  for (const auto& object : objects) names.push_back(object->getName().toString());
  return names;
}

// Left is class 0, Right class 1: the label every spot should get.
std::vector<std::uint64_t> trainingHalvesClasses() {
  std::vector<std::uint64_t> classes;
  for (std::uint64_t spot = 0; spot < tavri::test::kHalvesSpots; ++spot) classes.push_back(tavri::test::isLeftHalf(spot) ? 0 : 1);
  return classes;
}

// Loads the labels before reading them and returns one label per spot, in the order of getSpots().
// Spot numbers are dropped, so comparing the result with trainingHalvesClasses() checks the count
// and the order as well as the values.
std::vector<std::uint64_t> trainingLabelsOf(Labels& labels) {
  labels.load();
  std::vector<std::uint64_t> out;
  const SpotList spots = labels.getSpots();
  for (const std::uint64_t spot : spots.toVector()) out.push_back(labels.getLabel(spot));
  return out;
}

// Google Test builds a new fixture for each test, so the project, its storage and the ports start
// fresh and result counts do not carry over between tests.
class TrainingPipeline : public testing::Test {
protected:
  TrainingPipeline() {
    // The position of a group in the outer list is its class number: the left half becomes class 0
    // and the right half class 1, which is what trainingHalvesClasses() expects.
    feed_.trainingSet = {{project_.left}, {project_.right}};
    feed_.trainer = std::make_shared<math::classification::LDATrainer>();
  }

  // Runs the fed composite, its object list watched.
  Watch& run(Training& training, bool cancel = false) {
    // The ports are connected before the node runs, so an empty port afterwards means that nothing
    // was delivered.
    connectPorts(training.objectsOut, objects_);
    connectPorts(training.modelOut, model_);
    connectPorts(training.labelsOut, labels_);
    // The log belongs to the fixture, so the returned reference stays valid until the test ends or
    // run() is called again, which replaces it.
    log_ = std::make_unique<Watch>(objects_, cancel);
    // A failed readiness check is recorded but does not stop the run. Tests that expect an error
    // therefore also require the node to have reported itself ready beforehand.
    EXPECT_TRUE(training.canExecute(*log_));
    training.run(*log_);
    return *log_;
  }

  // A PCA of both halves over the two peak intervals, scaled to unit variance.
  std::shared_ptr<ms::ComponentAnalysis> storedPca() {
    // The qualifiers matter here: pipeline::ComponentAnalysis is the node that computes,
    // ms::ComponentAnalysis the stored object it produces. Unqualified, the name would mean the
    // node in this namespace.
    pipeline::ComponentAnalysis analysis;
    InputPort<Objects> created;
    connectPorts(analysis.objectsOut, created);
    setInputValue(project_.storage->getSpectraGroups(), analysis.spectraGroupIn);
    setInputValue(project_.normalization, analysis.normalizationIn);
    setInputValue(std::vector<std::shared_ptr<AbstractRegion>>{project_.left, project_.right}, analysis.regionsIn);
    setInputValue(pipeline::ComponentAnalysis::SpectrumMode::INDIVIDUAL, analysis.spectrumModeIn);
    setInputValue(tavri::test::halvesPeakIntervals(), analysis.intervalsIn);
    setInputValue(IntervalProcessingMode::MAXIMUM, analysis.intervalProcessingModeIn);
    setInputValue(ComponentAnalysisFactory::Algorithm::PCA, analysis.algorithmIn);
    setInputValue(ComponentAnalysisFactory::Scaling::UNIT_VARIANCE, analysis.scalingKindIn);
    setInputValue(math::componentanalysis::SVD_INITIALIZATION, analysis.initializationModeIn);
    setInputValue(2ULL, analysis.componentCountIn);
    setInputValue(MetaInformation(), analysis.metaInformationIn);
    setInputValue(std::string("PCA"), analysis.saveNameIn);
    setInputValue(SmoothingStrength::NONE, analysis.smoothingStrengthIn);
    setInputValue(project_.storage, analysis.resultStorageIn);
    NoCallback callback;
    analysis.run(callback);
    // Null means that the node delivered nothing or that its first object is not a component
    // analysis. An empty list would throw from at(0).
    return created.hasValue() ? std::dynamic_pointer_cast<ms::ComponentAnalysis>(created.get()->at(0)) : nullptr;
  }

  HalvesProject project_;
  TrainingFeed feed_;
  InputPort<Objects> objects_;
  InputPort<std::shared_ptr<StorageObject>> model_;
  InputPort<std::shared_ptr<Labels>> labels_;
  // Declared after objects_, from which it is built, so it is destroyed before that port.
  std::unique_ptr<Watch> log_;
};

// One row of the readiness table. The flags say which inputs are set; emptyIntervals sets a range
// without any interval, which differs from leaving the input unset.
struct FeedingCase {
  // Used as the suffix of the test name, so it must be unique within the table and hold only
  // letters, digits or underscores.
  const char* name;
  bool intervals;
  bool emptyIntervals;
  bool normalization;
  bool mode;
  bool analysis;
  ProjectionMode projection;
  bool executable;
};

class TrainingFeedingStyles : public TrainingPipeline, public testing::WithParamInterface<FeedingCase> {};

TEST_P(TrainingFeedingStyles, OnlyIntervalsOrAProjectionMakeItReady) {
  const FeedingCase& c = GetParam();
  // Cleared first so that a row with both interval flags false leaves the input unset. If both
  // were true, the empty range would win because it is assigned last.
  feed_.intervals.reset();
  if (c.intervals) feed_.intervals = tavri::test::halvesPeakIntervals();
  if (c.emptyIntervals) feed_.intervals = MzRange::Range();
  feed_.normalization = c.normalization;
  feed_.intervalProcessingMode = c.mode;
  if (c.analysis) feed_.componentAnalysis = storedPca();
  feed_.projectionMode = c.projection;
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  tavri::test::RecordingCallback log;
  // The node is only asked, not run. Rows that are not ready must still log no error: the return
  // value alone carries the answer.
  EXPECT_EQ(training.canExecute(log), c.executable);
  EXPECT_THAT(log.errors_, testing::IsEmpty());
}

// Two shapes are ready: intervals with normalization and processing mode but no analysis or
// projection, or an analysis with a projection mode and none of those three. Each row expected to
// be false departs from one of these shapes in a single input, so a failing row points at the rule
// that broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrainingFeedingStyles,
    testing::Values(FeedingCase{"intervals", true, false, true, true, false, ProjectionMode::NONE, true},
                    FeedingCase{"pcaProjection", false, false, false, false, true, ProjectionMode::SCALED, true},
                    FeedingCase{"plainProjection", false, false, false, false, true, ProjectionMode::UNSCALED, true},
                    FeedingCase{"emptyIntervals", false, true, true, true, false, ProjectionMode::NONE, false},
                    FeedingCase{"noIntervals", false, false, true, true, false, ProjectionMode::NONE, false},
                    FeedingCase{"intervalsWithoutMode", true, false, true, false, false, ProjectionMode::NONE, false},
                    FeedingCase{"intervalsWithoutNormalization", true, false, false, true, false, ProjectionMode::NONE,
                                false},
                    FeedingCase{"intervalsProjectedWithoutAnalysis", true, false, true, true, false,
                                ProjectionMode::SCALED, false},
                    FeedingCase{"projectionWithNormalization", false, false, true, false, true, ProjectionMode::SCALED,
                                false},
                    FeedingCase{"projectionWithMode", false, false, false, true, true, ProjectionMode::SCALED, false},
                    FeedingCase{"projectionWithIntervals", true, false, false, false, true, ProjectionMode::SCALED,
                                false},
                    FeedingCase{"analysisNotProjected", false, false, false, false, true, ProjectionMode::NONE, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a factory instead of a trainer, so a test makes its own instance when it runs. The lda
// flag selects which stored types are expected.
struct TrainerCase {
  const char* name;
  std::function<std::shared_ptr<math::classification::ITrainer>()> trainer;
  bool lda;
};

class TrainingTrainers : public TrainingPipeline, public testing::WithParamInterface<TrainerCase> {};

TEST_P(TrainingTrainers, StoreLabelsScoresAndModelWithTheirEntries) {
  // A named local, so it stays alive through the run below; a temporary would be gone at the end
  // of this statement.
  math::classification::RandomSeed::Fixed seed(7);
  feed_.trainer = GetParam().trainer();
  feed_.cvMode = CrossValidation::Mode::K_FOLD;
  feed_.cvParameter = 4;
  MetaInformation caller;
  caller.setValue("Tool/Name", "Training");
  // The same key is filled by cross-validation, as the stratified test shows with "1.000000".
  // Using it here makes the collision visible: the loop below expects the caller's text on all the
  // created objects.
  caller.setValue("Tool/Parameters/Cross Validation Accuracy", "the caller's");
  feed_.metaInformation = caller;
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_EQ(log.events_.back(), "finished");

  ASSERT_TRUE(objects_.hasValue());
  const Objects& created = *objects_.get();
  EXPECT_EQ(trainingNames(created), (std::vector<std::string>{"T-Labels", "T-Component Analysis", "T-Model"}));
  // Fatal, unlike the name check above, because the code below indexes elements 0 to 2. Those
  // indices rely on the order labels, component analysis, model.
  ASSERT_EQ(created.size(), 3U);
  if (GetParam().lda) {
    EXPECT_NE(std::dynamic_pointer_cast<LDAComponentAnalysis>(created[1]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LdaModel>(created[2]), nullptr);
  } else {
    EXPECT_NE(std::dynamic_pointer_cast<SVMComponentAnalysis>(created[1]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SvmModel>(created[2]), nullptr);
  }
  ASSERT_TRUE(model_.hasValue());
  // Compared by id, so the test does not require the port and the list to hold the same instance.
  EXPECT_EQ((*model_.get())->getId(), created[2]->getId());
  ASSERT_TRUE(labels_.hasValue());
  EXPECT_EQ((*labels_.get())->getId(), created[0]->getId());
  for (const auto& object : created) {
    SCOPED_TRACE(object->getName().toString());
    EXPECT_EQ(object->getMetaValue("Tool/Name"), "Training");
    // The parameter appears with six decimals, so a cvParameter of 4 reads "4.000000-Fold".
    EXPECT_EQ(object->getMetaValue("Tool/Parameters/Cross Validation Mode"), "4.000000-Fold");
    // The caller's entry is written after the cross-validation's.
    EXPECT_EQ(object->getMetaValue("Tool/Parameters/Cross Validation Accuracy"), "the caller's");
  }
  EXPECT_EQ(created[2]->getMetaValue("TargetNormValue"), "2.000000");
  // The number in the key is the class number, and the value is the id of the region that defined
  // that class in the training set.
  EXPECT_EQ(created[0]->getMetaValue("Output/0"), project_.left->getId());
  EXPECT_EQ(created[0]->getMetaValue("Output/1"), project_.right->getId());

  // The training spots classified by the final classifier: the halves are told apart.
  const auto labels = std::dynamic_pointer_cast<Labels>(created[0]);
  EXPECT_EQ(trainingLabelsOf(*labels), trainingHalvesClasses());
  const auto positions = project_.storage->getSamplePositions(*std::dynamic_pointer_cast<ms::ComponentAnalysis>(created[1]));
  ASSERT_NE(positions, nullptr);
  EXPECT_EQ(positions->getName().toString(), "SamplePositions of T");
  std::vector<double> centres;
  // Fills the vector passed in. Whole numbers such as 102 and 106 are exact in a double, so the
  // comparison needs no tolerance.
  positions->getPositions(centres);
  EXPECT_EQ(centres, (std::vector<double>{102, 106}));
  // Labels, component analysis and model; the mass axis is not counted.
  EXPECT_EQ(project_.resultCount(), 3U);
}

INSTANTIATE_TEST_SUITE_P(
    Trainers, TrainingTrainers,
    testing::Values(TrainerCase{"lda", [] { return std::make_shared<math::classification::LDATrainer>(); }, true},
                    TrainerCase{"svm", [] { return std::make_shared<math::classification::SvmTrainer>(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainingPipeline, ASpotInTwoClassesIsOneObservationOfTheLaterClass) {
  // Right lies in both groups: its spots are class 1; with the first group winning there would
  // be only one class to train.
  feed_.trainingSet = {{project_.left, project_.right}, {project_.right}};
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  ASSERT_TRUE(labels_.hasValue());
  EXPECT_EQ(trainingLabelsOf(**labels_.get()), trainingHalvesClasses());
}

TEST_F(TrainingPipeline, AnLdaModelOnAPcaProjectionClassifiesThroughIt) {
  const auto pca = storedPca();
  ASSERT_NE(pca, nullptr);
  // Switches the feed from the interval shape to the projection shape. Leaving any of these three
  // inputs set would make the node not ready, as the readiness table shows.
  feed_.intervals.reset();
  feed_.normalization = false;
  feed_.intervalProcessingMode = false;
  feed_.componentAnalysis = pca;
  feed_.projectionMode = ProjectionMode::SCALED;
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  ASSERT_TRUE(model_.hasValue());
  const auto model = std::dynamic_pointer_cast<LdaModel>(*model_.get());
  ASSERT_NE(model, nullptr);
  // The model holds a link to the analysis, an object of its own.
  const auto projection = std::dynamic_pointer_cast<PCA>(model->getComponentAnalysis());
  ASSERT_NE(projection, nullptr);
  EXPECT_EQ(projection->getName().toString(), "PCA");
  EXPECT_EQ(projection->getMeans(), pca->getMeans());
  // No intervals were fed to the training, so the two ranges come by way of the analysis, which
  // was computed over two peak intervals.
  EXPECT_EQ(model->getRanges().size(), 2U);

  Classify classify;
  InputPort<std::shared_ptr<Labels>> labels;
  connectPorts(classify.labelsOut, labels);
  setInputValue(project_.storage->getSpectraGroups(), classify.spectraGroupIn);
  setInputValue(std::vector<std::shared_ptr<AbstractRegion>>{project_.left, project_.right}, classify.regionsIn);
  setInputValue(std::string("C"), classify.saveNameIn);
  setInputValue(project_.storage, classify.resultStorageIn);
  // Upcast explicitly so that the value passed is a pointer to StorageObject rather than to
  // LdaModel.
  setInputValue(std::shared_ptr<StorageObject>(model), classify.modelIn);
  tavri::test::RecordingCallback classifyLog;
  classify.run(classifyLog);
  ASSERT_THAT(classifyLog.errors_, testing::IsEmpty());
  // Correct labels alone would not show which route was taken; this status confirms that the
  // classifier noticed the projection behind the model.
  EXPECT_THAT(classifyLog.statuses_, testing::Contains("Model has PCA projection"));
  ASSERT_TRUE(labels.hasValue());
  EXPECT_EQ(trainingLabelsOf(**labels.get()), trainingHalvesClasses());
}

// The run fails only after the labels have been written and delivered. They stay in storage and on
// their port, while the object list and the model never arrive, so an error here does not mean
// that storage is unchanged.
TEST_F(TrainingPipeline, AStructuralSvmStoresOnlyTheLabels) {
  feed_.trainer = std::make_shared<math::classification::StructuralSvmTrainer>();
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  EXPECT_THAT(log.errors_, testing::ElementsAre("Invalid internal pipeline state"));
  EXPECT_EQ(project_.storage->getLabels().size(), 1U);
  EXPECT_EQ(project_.resultCount(), 1U);
  EXPECT_TRUE(log.held().empty());
  EXPECT_FALSE(model_.hasValue());
  EXPECT_TRUE(labels_.hasValue());
}

TEST_F(TrainingPipeline, DeliversItsObjectListOnceWhenTheListsAreJoined) {
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  // One held entry means that the joined list was pushed a single time. The two position checks
  // then place the push between the status of step 19 and that of step 20.
  ASSERT_EQ(log.held().size(), 1U);
  EXPECT_GT(log.firstReportHolding(), log.positionOf("status 19/21 Running step 19 of 21"));
  // The joining step reports nothing after its push: the next report is step 20's.
  EXPECT_EQ(log.firstReportHolding(), log.positionOf("status 20/21 Running step 20 of 21"));
}

TEST_F(TrainingPipeline, StratifiedByAnAttributeRuns) {
  // Values "Top" (rows 0 and 1) and "Bottom" (rows 2 and 3) each hold spots of both classes.
  const auto attribute = project_.storage->addAttributeRegion(ObjectName("Batch"), 0);
  std::vector<std::uint64_t> top;
  std::vector<std::uint64_t> bottom;
  // Integer division gives the row: with width w, spot 2w - 1 is in row 1 and goes to top, while
  // spot 2w is in row 2 and goes to bottom. Rows cut across the left and right halves, so when one
  // value is left out the other still offers both classes for training.
  for (std::uint64_t spot = 0; spot < tavri::test::kHalvesSpots; ++spot) {
    (spot / tavri::test::kHalvesWidth < 2 ? top : bottom).push_back(spot);
  }
  attribute->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Top"))
      ->addRegion(project_.region("TopRows", top));
  attribute->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Bottom"))
      ->addRegion(project_.region("BottomRows", bottom));
  feed_.cvMode = CrossValidation::Mode::STRATIFIED_LEAVE_ONE_OUT;
  feed_.stratifyAttribute = attribute->getId();
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_THAT(log.statuses_, testing::Contains("Collecting spot properties"));
  ASSERT_TRUE(objects_.hasValue());
  // The last object is the model, following the list order labels, component analysis, model.
  EXPECT_EQ(objects_.get()->back()->getMetaValue("Tool/Parameters/Cross Validation Mode"), "Stratified leave one out");
  // The caller sets no entry of this name here, so the value from cross-validation remains:
  // 1.000000 means that all left-out spots were classified correctly.
  EXPECT_EQ(objects_.get()->back()->getMetaValue("Tool/Parameters/Cross Validation Accuracy"), "1.000000");
}

// Each flag spoils one input, and error is the complete message expected, not a part of it.
struct TrainingFailureCase {
  const char* name;
  bool outsideInterval;
  bool sharedProperty;
  const char* error;
};

class TrainingFailures : public TrainingPipeline, public testing::WithParamInterface<TrainingFailureCase> {};

TEST_P(TrainingFailures, StopBeforeAnyWriter) {
  const TrainingFailureCase& c = GetParam();
  // The second interval, 200 to 201, matches no data. One such interval is enough to stop the run,
  // even though the first is usable.
  if (c.outsideInterval) feed_.intervals = MzRange::Range{MzRange::Interval(101.5, 102.5), MzRange::Interval(200, 201)};
  if (c.sharedProperty) {
    const auto attribute = project_.storage->addAttributeRegion(ObjectName("Batch"), 0);
    // Spot 2 lies in both A {0, 1, 2} and B {2, 3}, so the two values overlap and cannot serve as
    // separate strata.
    attribute->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "A"))
        ->addRegion(project_.region("A", {0, 1, 2}));
    attribute->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "B"))
        ->addRegion(project_.region("B", {2, 3}));
    feed_.cvMode = CrossValidation::Mode::STRATIFIED_LEAVE_ONE_OUT;
    feed_.stratifyAttribute = attribute->getId();
  }
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training);
  // Exactly one error is allowed, so a follow-up error from a later step would fail the test.
  EXPECT_THAT(log.errors_, testing::ElementsAre(c.error));
  // The attribute and its regions added above do not count as results; zero means that neither
  // labels, analysis nor model was stored.
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(log.held().empty());
  EXPECT_FALSE(model_.hasValue());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrainingFailures,
    testing::Values(TrainingFailureCase{"intervalWithoutData", true, false, "No data for some of the intervals"},
                    TrainingFailureCase{"overlappingProperties", false, true,
                                        "Stratified cross validation needs disjoint properties"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainingPipeline, CancellingStoresNothing) {
  Training training;
  tavri::test::feedTraining(training, project_, feed_);
  Watch& log = run(training, true);
  // Cancelling is not reported as an error, but it is not a normal end either: no finish is
  // logged, and nothing is stored or put in the object list.
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_EQ(log.finished_, 0);
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(log.held().empty());
}

}  // namespace
}  // namespace tavri::ms::pipeline
