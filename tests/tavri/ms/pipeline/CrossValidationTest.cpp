/*
 * Runs the cross-validation item with a trainer that only records what it is given and a
 * classifier that always answers group 0, so fold sizes and accuracies can be worked out by hand.
 * CrossValidationRun feeds the trainer, scaling, observations and labels and connects the outputs;
 * a test adds the mode and whatever that mode needs, then runs the item. The item trains once per
 * fold and a last time on all observations, then pushes the accuracy, a record of the settings,
 * the model, the classifier and the scaling.
 */
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/classification/LDAModel.h"
#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/StructuralSvmModel.h"
#include "tavri/math/classification/SvmModel.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/pipeline/CrossValidation.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"

namespace tavri::ms::pipeline {
namespace {

using math::classification::AbstractClassificationModel;
using math::classification::IClassifier;
using math::classification::ITrainer;
using math::scaling::IScaling;
using tavri::test::RecordingCallback;
using CrossValidationClasses = std::vector<unsigned long long>;
using CvMode = CrossValidation::Mode;

// Puts every sample into group 0.
class CrossValidationGroupZero : public IClassifier {
 public:
  CrossValidationGroupZero() : IClassifier(nullptr) {}
  std::vector<std::uint64_t> classify(const math::SampleMatrix& samples) const override {
    // Samples are the columns of the matrix, so size2 gives one answer per sample.
    return std::vector<std::uint64_t>(samples.size2(), 0);
  }
  std::uint64_t classify(const boost::numeric::ublas::vector<double>&) const override { return 0; }
};

// Records the size of every training set and answers with a model of the chosen kind.
class CrossValidationSpyTrainer : public ITrainer {
 public:
  explicit CrossValidationSpyTrainer(std::shared_ptr<AbstractClassificationModel> model) : model_(std::move(model)) {}
  // Labels and scaling are ignored here. A scaling found fitted after the run was therefore fitted
  // by the cross-validation item and not by this trainer.
  AbstractClassificationModel& train(const math::SampleMatrix& data, const std::vector<std::uint64_t>&,
                                     const boost::numeric::ublas::vector<double>& values,
                                     std::shared_ptr<IScaling>) override {
    trainingSizes_.push_back(data.size2());
    // Keeps just the sum, which is enough to check a constant value per sample: six samples of 0.5
    // give 3.0.
    valueSums_.push_back(std::accumulate(values.begin(), values.end(), 0.0));
    classifier_ = std::make_shared<CrossValidationGroupZero>();
    // Each training returns the same model object, as a trainer that reuses its model would. This
    // lets a test see whether the item hands on that object or a copy.
    return *model_;
  }

  std::shared_ptr<AbstractClassificationModel> model_;
  std::vector<std::size_t> trainingSizes_;
  std::vector<double> valueSums_;
};

// Observations 0 .. n - 1 of two features; the first three are class 0, the rest class 1.
struct CrossValidationRun {
  // The kind of model is a parameter because the item treats a structural model differently from
  // the others.
  explicit CrossValidationRun(std::size_t n, std::shared_ptr<AbstractClassificationModel> trained =
                                                 std::make_shared<math::classification::LDAModel>())
      : trainer(std::make_shared<CrossValidationSpyTrainer>(std::move(trained))),
        scaling(std::make_shared<math::scaling::UnitVarianceScaling>()) {
    // The outputs are connected before any run, so what the item pushes can be read from these
    // ports afterwards. A port still empty after the run means that nothing was pushed.
    connectPorts(item.accuracyOutput_, accuracy);
    connectPorts(item.metaInformationOutput_, record);
    connectPorts(item.modelOutput_, model);
    connectPorts(item.classifierOutput_, classifier);
    connectPorts(item.scalingOutput_, fitted);
    // Two rows for the features and one column per observation; the second feature is the square
    // of the first.
    math::SampleMatrix observations(2, n);
    CrossValidationClasses labels;
    for (std::size_t i = 0; i < n; ++i) {
      observations(0, i) = static_cast<double>(i);
      observations(1, i) = static_cast<double>(i * i);
      labels.push_back(i < 3 ? 0 : 1);
    }
    setInputValue(std::shared_ptr<ITrainer>(trainer), item.trainerInput_);
    setInputValue(std::shared_ptr<IScaling>(scaling), item.scalingInput_);
    setInputValue(observations, item.observationsInput_);
    setInputValue(labels, item.labelsInput_);
  }
  // Needs a run that pushed a record, since the port is dereferenced without a check.
  std::string entry(const std::string& key) const { return record.get()->getValue("Tool/Parameters/" + key); }
  // The folds: every training but the last, the final one on all observations.
  std::size_t folds() const { return trainer->trainingSizes_.size() - 1; }

  CrossValidation item;
  std::shared_ptr<CrossValidationSpyTrainer> trainer;
  std::shared_ptr<math::scaling::UnitVarianceScaling> scaling;
  InputPort<double> accuracy;
  InputPort<MetaInformation> record;
  InputPort<std::shared_ptr<AbstractClassificationModel>> model;
  InputPort<std::shared_ptr<IClassifier>> classifier;
  InputPort<std::shared_ptr<IScaling>> fitted;
  RecordingCallback log;
};

struct CrossValidationModeCase {
  const char* name;
  CvMode mode;
  // The number of folds, or the percentage tested per repetition for random sub-sampling; the
  // leave-one-out modes and NONE get 0. A fraction is cut off for the folds but kept in the text:
  // 5.7 makes 5 folds and reads "5.700000-Fold".
  double parameter;
  // Empty leaves the groups port unfed, which the modes without stratification must accept.
  std::vector<unsigned long long> groups;
  // Empty means that the record must have no entry for the mode, as for the unknown mode 7, which
  // trains once without folds.
  const char* modeText;
  std::size_t folds;
  // Empty skips the check of the accuracy.
  const char* accuracyText;
};

class CrossValidationModes : public testing::TestWithParam<CrossValidationModeCase> {};

TEST_P(CrossValidationModes, WriteTheModeAndTheAccuracy) {
  // Fixes the random draws for the length of the test, so the modes that pick samples at random
  // repeat their result.
  const math::classification::RandomSeed::Fixed seed(5);
  const CrossValidationModeCase& c = GetParam();
  CrossValidationRun run(6);
  setInputValue(c.mode, run.item.modeInput_);
  setInputValue(c.parameter, run.item.parameterInput_);
  if (!c.groups.empty()) setInputValue(c.groups, run.item.groupsInput_);
  run.item.run(run.log);
  ASSERT_TRUE(run.item.hasExecuted());
  EXPECT_EQ(run.entry("Cross Validation Mode"), c.modeText);
  // Reading a missing key also gives an empty text, so only the count tells an absent entry from
  // an empty one.
  EXPECT_EQ(run.record.get()->getValues().count("Tool/Parameters/Cross Validation Mode"),
            std::string(c.modeText).empty() ? 0U : 1U);
  EXPECT_EQ(run.folds(), c.folds);
  // The random modes' accuracy depends on the draw (see RandomFoldsGiveTheShareOfClassZeroTested).
  if (*c.accuracyText != '\0') {
    EXPECT_EQ(run.entry("Cross Validation Accuracy"), c.accuracyText);
  }
  // The final training sees every observation and a value of 0.5 for each.
  EXPECT_EQ(run.trainer->trainingSizes_.back(), 6U);
  EXPECT_EQ(run.trainer->valueSums_.back(), 3.0);
  EXPECT_EQ(run.log.statuses_.front(), "Running cross validation");
  EXPECT_EQ(run.log.finished_, 1);
  EXPECT_TRUE(run.model.hasValue() && run.classifier.hasValue() && run.fitted.hasValue());
  // The scaling that was fed comes out itself, not a copy, and it is left in the state of the
  // final fit. For 0 to 5 the mean is 2.5 and the squared deviations sum to 17.5; divided by 5
  // that is 3.5.
  EXPECT_EQ(run.fitted.get()->get(), run.scaling.get());
  // Fitted to all six observations: unit variance divides by the sample deviation of 0 .. 5.
  EXPECT_NEAR(run.scaling->getQuotient()[0], std::sqrt(3.5), 1e-12);
}

// Every classifier says group 0; three of the six observations are class 0. Leave one out
// and stratified leave one out (groups 3, 1, 3, 2, 2, 1: three distinct) test each sample once,
// accuracy 3 / 6; 5-fold tests one each in five folds; random sub-sampling of 20 % tests one
// sample in each of six repetitions; 3 stratified folds over groups 1, 2, 3 test all six.
INSTANTIATE_TEST_SUITE_P(
    Modes, CrossValidationModes,
    testing::Values(
        CrossValidationModeCase{"none", CvMode::NONE, 0, {}, "None", 0, "0.000000"},
        CrossValidationModeCase{"leaveOneOut", CvMode::LEAVE_ONE_OUT, 0, {}, "Leave one out", 6, "0.500000"},
        CrossValidationModeCase{"fiveFold", CvMode::K_FOLD, 5, {}, "5.000000-Fold", 5, ""},
        CrossValidationModeCase{"fractionalFolds", CvMode::K_FOLD, 5.7, {}, "5.700000-Fold", 5, ""},
        CrossValidationModeCase{
            "subSampling", CvMode::RANDOM_SUB_SAMPLING, 20, {}, "Random sub sampling with 20.000000%", 6, ""},
        CrossValidationModeCase{
            "stratified", CvMode::STRATIFIED_K_FOLD, 3, {3, 1, 3, 2, 2, 1}, "Stratified 3.000000-Fold", 3, "0.500000"},
        CrossValidationModeCase{"stratifiedLeaveOneOut",
                                CvMode::STRATIFIED_LEAVE_ONE_OUT,
                                0,
                                {3, 1, 3, 2, 2, 1},
                                "Stratified leave one out",
                                3,
                                "0.500000"},
        CrossValidationModeCase{"unknown", static_cast<CvMode>(7), 2, {}, "", 0, "0.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrossValidation, RandomFoldsGiveTheShareOfClassZeroTested) {
  // 5 folds over six samples test five of them, drawn at random: the accuracy is the share of
  // class 0 among them, either 3 / 5 or 2 / 5.
  const math::classification::RandomSeed::Fixed seed(9);
  // Three observations belong to each class and one stays untested. Leaving out one of class 1
  // gives 3 / 5, leaving out one of class 0 gives 2 / 5.
  CrossValidationRun run(6);
  setInputValue(CvMode::K_FOLD, run.item.modeInput_);
  setInputValue(5.0, run.item.parameterInput_);
  run.item.run(run.log);
  EXPECT_THAT(run.entry("Cross Validation Accuracy"), testing::AnyOf("0.600000", "0.400000"));
  // The port carries the accuracy as a number, while the record holds it as text with six
  // decimals.
  EXPECT_THAT(*run.accuracy.get(), testing::AnyOf(0.6, 0.4));
}

TEST(CrossValidation, StratifiedLeaveOneOutMakesOneFoldPerGroup) {
  CrossValidationRun run(4);
  // No parameter is fed: the number of folds comes from the distinct groups, here three.
  setInputValue(CvMode::STRATIFIED_LEAVE_ONE_OUT, run.item.modeInput_);
  setInputValue(CrossValidationClasses{3, 1, 3, 2}, run.item.groupsInput_);
  run.item.run(run.log);
  // Sorted because the order in which the groups are left out is not part of what is tested.
  std::vector<std::size_t> sizes = run.trainer->trainingSizes_;
  std::sort(sizes.begin(), sizes.end());
  // Group 3 holds two samples, groups 1 and 2 one each; then the final training on all four.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3, 3, 4}));
}

// The run already feeds all inputs that do not depend on the mode, so readiness hinges on the
// parameter and the groups alone. Stratified folds need both, plain folds need the parameter, and
// leave one out needs neither.
TEST(CrossValidation, ReadinessFollowsTheMode) {
  CrossValidationRun run(4);
  setInputValue(CvMode::STRATIFIED_K_FOLD, run.item.modeInput_);
  EXPECT_FALSE(run.item.isExecutable());
  setInputValue(2.0, run.item.parameterInput_);
  EXPECT_FALSE(run.item.isExecutable());
  setInputValue(CrossValidationClasses{1, 1, 2, 2}, run.item.groupsInput_);
  EXPECT_TRUE(run.item.isExecutable());

  CrossValidationRun kFold(4);
  setInputValue(CvMode::K_FOLD, kFold.item.modeInput_);
  EXPECT_FALSE(kFold.item.isExecutable());
  CrossValidationRun leaveOneOut(4);
  setInputValue(CvMode::LEAVE_ONE_OUT, leaveOneOut.item.modeInput_);
  EXPECT_TRUE(leaveOneOut.item.isExecutable());
}

struct CrossValidationRefusalCase {
  const char* name;
  CvMode mode;
  // The limits follow from four samples in two groups: 5 exceeds the samples and 3 exceeds the
  // groups. Sub-sampling 10 % of four is 0.4, which leaves no sample to test. NaN has its own case
  // because it compares false with every number, so a plain test for "less than 1" would let it
  // pass.
  double parameter;
  const char* text;
};

class CrossValidationRefusals : public testing::TestWithParam<CrossValidationRefusalCase> {};

TEST_P(CrossValidationRefusals, ThrowAndPushNothing) {
  const CrossValidationRefusalCase& c = GetParam();
  CrossValidationRun run(4);
  setInputValue(c.mode, run.item.modeInput_);
  setInputValue(c.parameter, run.item.parameterInput_);
  // Fed for the plain modes too, so that a refusal comes from the value of the parameter and not
  // from an empty port.
  setInputValue(CrossValidationClasses{1, 1, 2, 2}, run.item.groupsInput_);
  EXPECT_THAT([&] { run.item.run(run.log); }, testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(c.text)));
  EXPECT_FALSE(run.accuracy.hasValue() || run.record.hasValue() || run.model.hasValue() || run.classifier.hasValue());
  // The refusal comes before the first training, so no time is spent on folds that cannot be used.
  EXPECT_TRUE(run.trainer->trainingSizes_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, CrossValidationRefusals,
    testing::Values(
        CrossValidationRefusalCase{"moreFoldsThanSamples", CvMode::K_FOLD, 5, "Too many folds."},
        CrossValidationRefusalCase{"moreFoldsThanGroups", CvMode::STRATIFIED_K_FOLD, 3, "Too many folds."},
        CrossValidationRefusalCase{"belowOne", CvMode::K_FOLD, 0.5, "Number of folds must be a number of at least 1"},
        CrossValidationRefusalCase{"negative", CvMode::STRATIFIED_K_FOLD, -2,
                                   "Number of folds must be a number of at least 1"},
        CrossValidationRefusalCase{"notANumber", CvMode::K_FOLD, std::numeric_limits<double>::quiet_NaN(),
                                   "Number of folds must be a number of at least 1"},
        CrossValidationRefusalCase{"infinite", CvMode::STRATIFIED_K_FOLD, std::numeric_limits<double>::infinity(),
                                   "Number of folds must be a number of at least 1"},
        CrossValidationRefusalCase{"noSampleTested", CvMode::RANDOM_SUB_SAMPLING, 10,
                                   "Cannot calculate cross validation: need more training samples"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the model output stays empty for a structural model. The other four outputs are still
// pushed, so what follows must not take a missing model for a failed run.
TEST(CrossValidation, StructuralModelIsNotHandedOn) {
  CrossValidationRun run(4, std::make_shared<math::classification::StructuralSvmModel>());
  setInputValue(CvMode::NONE, run.item.modeInput_);
  run.item.run(run.log);
  EXPECT_FALSE(run.model.hasValue());
  EXPECT_TRUE(run.accuracy.hasValue() && run.record.hasValue() && run.classifier.hasValue() && run.fitted.hasValue());

  CrossValidationRun svm(4, std::make_shared<math::classification::SvmModel>());
  setInputValue(CvMode::NONE, svm.item.modeInput_);
  svm.item.run(svm.log);
  ASSERT_TRUE(svm.model.hasValue());
  // A copy: the trainer's own model changes with its next training.
  EXPECT_NE(svm.model.get()->get(), svm.trainer->model_.get());
  // The copy must keep its concrete type although the port is typed on the abstract base;
  // otherwise later steps could not tell the kinds of model apart.
  EXPECT_NE(dynamic_cast<math::classification::SvmModel*>(svm.model.get()->get()), nullptr);
}

TEST(CrossValidation, CancelledValidationStillTrains) {
  CrossValidationRun run(4);
  setInputValue(CvMode::LEAVE_ONE_OUT, run.item.modeInput_);
  // Answers yes to the very first question about cancelling.
  RecordingCallback cancelling([](int) { return true; });
  run.item.run(cancelling);
  // The fold that was completed does not count: a cancelled validation reports 0. A full one would
  // give 3 / 4 here, as three of the four observations are class 0. An accuracy of 0 thus also
  // stands for a validation that did not finish, as it does for mode NONE.
  EXPECT_EQ(*run.accuracy.get(), 0.0);
  EXPECT_EQ(run.entry("Cross Validation Accuracy"), "0.000000");
  // One fold before the stop, then the final training.
  EXPECT_EQ(run.trainer->trainingSizes_, (std::vector<std::size_t>{3, 4}));
}

}  // namespace
}  // namespace tavri::ms::pipeline
