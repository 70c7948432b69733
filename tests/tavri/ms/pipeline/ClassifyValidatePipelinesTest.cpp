/*
 * Runs the Classify and Validate pipelines on a small project whose spots form a left and a right
 * half. A model trained on the two halves goes into the pipeline, connected ports collect the
 * outputs, and a watch log records the reports made during the run. The Classify tests look at the
 * stored labels and component analysis, and at what is left after an error or a cancel. The
 * Validate tests add the counts of tested and correctly classified spectra. Ports are connected
 * and inputs set before canExecute and run are called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/Classify.h"
#include "tavri/ms/pipeline/Validate.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/tavri/ms/pipeline/CompositeTestProject.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::HalvesProject;
using Objects = std::vector<std::shared_ptr<StorageObject>>;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;
using Watch = tavri::test::PortWatchLog<Objects>;
using TrainerMaker = std::function<std::shared_ptr<math::classification::ITrainer>()>;

// Keeps the order of the list, so comparing the names also checks the order in which the objects
// are delivered.
std::vector<std::string> classifyNames(const Objects& objects) {
  std::vector<std::string> names;
  for (const auto& object : objects) names.push_back(object->getName().toString());
  return names;
}

MetaInformation classifyCallerEntries() {
  MetaInformation information;
  information.setValue("Tool/Name", "Classification");
  return information;
}

// These are factories, not trainers, so each call gives a fresh trainer and no state passes from
// one test to another.
const TrainerMaker kClassifyLda = [] { return std::make_shared<math::classification::LDATrainer>(); };
const TrainerMaker kClassifySvm = [] { return std::make_shared<math::classification::SvmTrainer>(); };

// A model trained on Left (class 0) and Right (class 1), then applied.
class ClassifyPipeline : public testing::Test {
protected:
  // The returned reference points into log_, which the next call replaces, so do not keep it
  // across runs. The ports belong to the fixture and can still be read after the run.
  Watch& run(Classify& classify, const Regions& regions, const std::shared_ptr<StorageObject>& model,
             bool withEntries, bool cancel = false) {
    connectPorts(classify.objectsOut, objects_);
    connectPorts(classify.labelsOut, labels_);
    connectPorts(classify.componentAnalysisOut, analysis_);
    setInputValue(project_.storage->getSpectraGroups(), classify.spectraGroupIn);
    setInputValue(regions, classify.regionsIn);
    setInputValue(std::string("C"), classify.saveNameIn);
    setInputValue(project_.storage, classify.resultStorageIn);
    setInputValue(model, classify.modelIn);
    // Without entries the port stays unset instead of receiving an empty set, which covers the run
    // where the caller gives none.
    if (withEntries) setInputValue(classifyCallerEntries(), classify.metaInformationIn);
    // The log watches objects_ as well as the reports, which is how a test can tell at which
    // report the object list arrived.
    log_ = std::make_unique<Watch>(objects_, cancel);
    EXPECT_TRUE(classify.canExecute(*log_));
    classify.run(*log_);
    return *log_;
  }

  HalvesProject project_;
  InputPort<Objects> objects_;
  InputPort<std::shared_ptr<Labels>> labels_;
  InputPort<std::shared_ptr<ms::ComponentAnalysis>> analysis_;
  std::unique_ptr<Watch> log_;
};

// The lda flag picks the expected status text and analysis type, so it must agree with the kind of
// model the trainer makes.
struct ClassifyModelCase {
  const char* name;
  TrainerMaker trainer;
  bool lda;
  bool withEntries;
};

class ClassifyModels : public ClassifyPipeline, public testing::WithParamInterface<ClassifyModelCase> {};

// Regions are passed right first although Left was trained as class 0. This keeps region order and
// class number apart: Output/0 names the right region, yet right spots must still get label 1.
TEST_P(ClassifyModels, StoreLabelsAndScoresOfEverySpot) {
  const ClassifyModelCase& c = GetParam();
  const auto model = tavri::test::trainHalves(project_, c.trainer());
  ASSERT_NE(model, nullptr);
  // Counted after training, so that the model is not mistaken for a result of the classification.
  const std::size_t before = project_.resultCount();
  Classify classify;
  Watch& log = run(classify, {project_.right, project_.left}, model, c.withEntries);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_THAT(log.statuses_, testing::Contains(c.lda ? "Identified LDA Model" : "Identified SVM Model"));
  EXPECT_THAT(log.statuses_, testing::Contains("Model has no projection"));

  ASSERT_TRUE(objects_.hasValue());
  const Objects& created = *objects_.get();
  EXPECT_EQ(classifyNames(created), (std::vector<std::string>{"C-Labels", "C-Component Analysis"}));
  EXPECT_EQ(project_.resultCount(), before + 2);
  // The name check above does not stop the test, so this fatal one guards the access to created[1]
  // below.
  ASSERT_EQ(created.size(), 2U);
  if (c.lda) {
    EXPECT_NE(std::dynamic_pointer_cast<LDAComponentAnalysis>(created[1]), nullptr);
  } else {
    EXPECT_NE(std::dynamic_pointer_cast<SVMComponentAnalysis>(created[1]), nullptr);
  }
  ASSERT_TRUE(analysis_.hasValue());
  // Compared by id: the port and the object list must refer to the same stored analysis.
  EXPECT_EQ((*analysis_.get())->getId(), created[1]->getId());
  const auto positions = project_.storage->getSamplePositions(*std::dynamic_pointer_cast<ms::ComponentAnalysis>(created[1]));
  ASSERT_NE(positions, nullptr);
  EXPECT_EQ(positions->getName().toString(), "SamplePositions of C");
  for (const auto& object : created) {
    EXPECT_EQ(object->getMetaValue("Tool/Name"), c.withEntries ? "Classification" : "");
    // Region i of the list is output i.
    EXPECT_EQ(object->getMetaValue("Output/0"), project_.right->getId());
  }

  ASSERT_TRUE(labels_.hasValue());
  Labels& labels = **labels_.get();
  // The label data is loaded before spots and labels are read from the object.
  labels.load();
  ASSERT_EQ(labels.getSpots().size(), tavri::test::kHalvesSpots);
  for (std::uint64_t spot = 0; spot < tavri::test::kHalvesSpots; ++spot) {
    EXPECT_EQ(labels.getLabel(spot), tavri::test::isLeftHalf(spot) ? 0U : 1U) << "spot " << spot;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ClassifyModels,
                         testing::Values(ClassifyModelCase{"lda", kClassifyLda, true, true},
                                         ClassifyModelCase{"svm", kClassifySvm, false, true},
                                         ClassifyModelCase{"ldaWithoutEntries", kClassifyLda, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// LeftPart lies within Left, so spots 0, 1 and 8 are handed in twice. The labels must still list
// the left half once, without repeats.
TEST_F(ClassifyPipeline, OverlappingRegionsClassifyASharedSpotOnce) {
  const auto model = tavri::test::trainHalves(project_, kClassifyLda());
  const auto part = project_.region("LeftPart", {0, 1, 8});
  Classify classify;
  Watch& log = run(classify, {project_.left, part}, model, false);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  ASSERT_TRUE(labels_.hasValue());
  Labels& labels = **labels_.get();
  labels.load();
  EXPECT_EQ(labels.getSpots().toVector(), tavri::test::halfSpots(true));
  EXPECT_EQ(labels.getLabelSet(), std::set<std::uint64_t>{0});
}

// A region takes the place of the model. It is a stored object, so the port accepts it, and the
// refusal comes during the run.
TEST_F(ClassifyPipeline, AnObjectThatIsNoModelStoresNothing) {
  Classify classify;
  Watch& log = run(classify, {project_.left}, project_.right, true);
  EXPECT_THAT(log.errors_, testing::ElementsAre("Unsupported Model"));
  // A position of -1 means that the event was not logged, so the run ended before its second step.
  EXPECT_EQ(log.positionOf("status 2/8 Running step 2 of 8"), -1);
  // No model was trained in this test, so the expected count is 0 and not a count taken earlier.
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(log.held().empty());
  EXPECT_FALSE(labels_.hasValue());
}

// Rebuilds a trained model from its own parts and changes just the processing mode, the 2 after
// the ranges. An otherwise usable model must be refused before anything is stored.
TEST_F(ClassifyPipeline, AStoredProcessingModeOtherThanMaximumOrMeanStoresNothing) {
  const auto trained = std::dynamic_pointer_cast<LdaModel>(tavri::test::trainHalves(project_, kClassifyLda()));
  ASSERT_NE(trained, nullptr);
  const auto model = project_.storage->addLdaModel(
      ObjectName("Mode 2"), trained->getCoefficients(), trained->getGroupMeans(), trained->getScores(),
      trained->getScalingOffset(), trained->getScalingQuotient(), trained->getRanges(), 2, trained->getNormalization(),
      nullptr);
  // Both the trained model and its copy exist by now, so neither counts as a result of the run.
  const std::size_t before = project_.resultCount();
  Classify classify;
  Watch& log = run(classify, {project_.left}, model, true);
  EXPECT_THAT(log.errors_, testing::ElementsAre("Invalid internal pipeline state"));
  EXPECT_EQ(project_.resultCount(), before);
  EXPECT_TRUE(log.held().empty());
}

// The last argument asks the log to cancel. Classification starts but the storing of labels is not
// reached, and a cancel is not reported as an error.
TEST_F(ClassifyPipeline, CancellingTheClassificationStoresNothing) {
  const auto model = tavri::test::trainHalves(project_, kClassifyLda());
  const std::size_t before = project_.resultCount();
  Classify classify;
  Watch& log = run(classify, {project_.left, project_.right}, model, true, true);
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_THAT(log.statuses_, testing::Contains("Running classification"));
  EXPECT_THAT(log.statuses_, testing::Not(testing::Contains("Storing Labels")));
  EXPECT_EQ(project_.resultCount(), before);
  EXPECT_TRUE(log.held().empty());
}

TEST_F(ClassifyPipeline, DeliversItsObjectListOnceFromTheWriter) {
  const auto model = tavri::test::trainHalves(project_, kClassifyLda());
  Classify classify;
  Watch& log = run(classify, {project_.left, project_.right}, model, true);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  ASSERT_EQ(log.held().size(), 1U);
  // The list must arrive after the writer has reported that it stores the labels, and be in place
  // by the time step 8 is reported. Delivery by an earlier step would move the first report that
  // sees it forward.
  EXPECT_GT(log.firstReportHolding(), log.positionOf("status 7/8 Storing Labels"));
  EXPECT_EQ(log.firstReportHolding(), log.positionOf("status 8/8 Running step 8 of 8"));
}

class ValidatePipeline : public testing::Test {
protected:
  // The position of a region list in validationSet is the class expected for its spots, so the
  // lists must follow the class order of the training: left is 0 and right is 1.
  Watch& run(const std::vector<Regions>& validationSet, const std::shared_ptr<StorageObject>& model,
             bool withEntries) {
    connectPorts(validate_.objectsOut, objects_);
    connectPorts(validate_.testedCountOut, tested_);
    connectPorts(validate_.correctCountOut, correct_);
    setInputValue(project_.storage->getSpectraGroups(), validate_.spectraGroupIn);
    setInputValue(validationSet, validate_.validationSetIn);
    setInputValue(std::string("V"), validate_.saveNameIn);
    setInputValue(model, validate_.modelIn);
    setInputValue(project_.storage, validate_.resultStorageIn);
    if (withEntries) setInputValue(classifyCallerEntries(), validate_.metaInformationIn);
    log_ = std::make_unique<Watch>(objects_);
    EXPECT_TRUE(validate_.canExecute(*log_));
    validate_.run(*log_);
    return *log_;
  }

  HalvesProject project_;
  Validate validate_;
  InputPort<Objects> objects_;
  InputPort<unsigned long long> tested_;
  InputPort<unsigned long long> correct_;
  std::unique_ptr<Watch> log_;
};

// Counting goes by region and not by distinct spot: the two halves hold 32 spots, yet 36 are
// tested because LeftPart repeats four of them.
TEST_F(ValidatePipeline, CountsASpotOncePerRegionThatHoldsIt) {
  const auto model = tavri::test::trainHalves(project_, kClassifyLda());
  // 16 + 4 left spots in class 0, 16 right spots in class 1.
  const auto part = project_.region("LeftPart", {0, 1, 8, 9});
  Watch& log = run({{project_.left, part}, {project_.right}}, model, true);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_THAT(log.statuses_, testing::IsSupersetOf({"Validation results", "Tested: 36 Spectra",
                                                    "Correctly classified: 36 Spectra", "Accuracy: 100.000000%"}));
  // The events also carry the progress numbers, so this ties the accuracy report to the third and
  // last step.
  EXPECT_THAT(log.events_, testing::Contains("status 3/3 Accuracy: 100.000000%"));
  ASSERT_TRUE(tested_.hasValue());
  ASSERT_TRUE(correct_.hasValue());
  EXPECT_EQ(*tested_.get(), 36U);
  EXPECT_EQ(*correct_.get(), 36U);
  ASSERT_TRUE(objects_.hasValue());
  EXPECT_EQ(classifyNames(*objects_.get()), (std::vector<std::string>{"V-Labels", "V-Component Analysis"}));
  for (const auto& object : *objects_.get()) EXPECT_EQ(object->getMetaValue("Tool/Name"), "Classification");
  // Validate, too, must deliver the object list once and not again from a later step.
  EXPECT_EQ(log.held().size(), 1U);
}

// Tested are 3 + 16 = 19. Spot 4 is classified as 1, which is wrong in the first group and right
// in the second, so 2 + 16 = 18 are correct.
TEST_F(ValidatePipeline, ASpotInTwoGroupsIsTestedInBoth) {
  const auto model = tavri::test::trainHalves(project_, kClassifyLda());
  // Spot 4 is a right spot: tested in both groups, correct only in class 1.
  const auto mixed = project_.region("Mixed", {0, 1, 4});
  Watch& log = run({{mixed}, {project_.right}}, model, false);
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_EQ(*tested_.get(), 19U);
  EXPECT_EQ(*correct_.get(), 18U);
  // 18 × 100 / 19
  EXPECT_THAT(log.statuses_, testing::Contains("Accuracy: 94.736842%"));
  for (const auto& object : *objects_.get()) EXPECT_EQ(object->getMetaValue("Tool/Name"), "");
}

// The counts stay unset instead of becoming 0, so a caller can tell a failed run from one in which
// no spot was classified correctly.
TEST_F(ValidatePipeline, AFailedClassificationCountsNothing) {
  Watch& log = run({{project_.left}, {project_.right}}, project_.left, true);
  EXPECT_THAT(log.errors_, testing::ElementsAre("Unsupported Model"));
  EXPECT_FALSE(tested_.hasValue());
  EXPECT_FALSE(correct_.hasValue());
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(log.held().empty());
  // The counting step must not start once the classification has failed.
  EXPECT_EQ(log.positionOf("status 3/3 Running step 3 of 3"), -1);
}

}  // namespace
}  // namespace tavri::ms::pipeline
