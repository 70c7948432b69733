/*
 * Checks the structural SVM from group numbering through training to classification. The trainer
 * accepts groups numbered from 0 without gaps, learns one weight vector per group on scaled
 * samples, and hands out a model and a classifier. The classifier scores a sample by its dot
 * product with each group's weights and picks the greatest score above 0, or noGroup if there is
 * none. A model can also be filled by hand or from stored values, and its shape is then checked
 * when it is used.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "ClassificationTestData.h"
#include "tavri/TavriException.h"
#include "tavri/math/classification/StructuralSvmClassifier.h"
#include "tavri/math/classification/StructuralSvmTrainer.h"
#include "tavri/math/classification/countGroups.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"

namespace tavri::math::classification {
namespace {

using testdata::Vector;

// The order of the input does not matter, just the set of distinct values. {3, 0, 1, 1, 5} holds
// 0, 1, 3 and 5, so the first gap is at 2, where 3 is found instead.
TEST(StructuralSvmGroups, CountsDistinctGroupsNumberedFromZero) {
  EXPECT_EQ(countGroups({0, 1, 1, 0, 2}), 3u);
  EXPECT_EQ(countGroups({0}), 1u);
  EXPECT_THAT([&] { countGroups({}); }, testing::ThrowsMessage<std::out_of_range>(testing::StrEq("No groups given")));
  EXPECT_THAT([] { countGroups({1, 2}); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("First Group should be '0'")));
  EXPECT_THAT([] { countGroups({0, 2}); },
              testing::ThrowsMessage<TavriException>(
                  testing::StrEq("Expected a monotone increasing sequence. Expected group 1 get 2")));
  EXPECT_THAT([] { countGroups({3, 0, 1, 1, 5}); },
              testing::ThrowsMessage<TavriException>(
                  testing::StrEq("Expected a monotone increasing sequence. Expected group 2 get 3")));
}

// Three groups far from the origin in three directions 120 degrees apart; without the scaling
// every raw sample would score positive for more than one group.
testdata::LabelledSamples structuralSvmTraining() {
  // The angles 2.0944 and 4.1888 are 120 and 240 degrees in radians, so the centres lie on a
  // circle of radius 4 around (100, 50).
  const double r = 4.0;
  return testdata::gaussianBlobs({{100 + r, 50},
                                  {100 + r * std::cos(2.0944), 50 + r * std::sin(2.0944)},
                                  {100 + r * std::cos(4.1888), 50 + r * std::sin(4.1888)}},
                                 10, 0.5, 21);
}

TEST(StructuralSvmTrainer, LearnsSeparableGroupsAndScalesLikeTraining) {
  const testdata::LabelledSamples training = structuralSvmTraining();
  auto scaling = std::make_shared<scaling::UnitVarianceScaling>();
  scaling->fit(training.samples);
  StructuralSvmTrainer trainer;
  // Before the first successful training there is no classifier, and the getter returns null.
  EXPECT_EQ(trainer.getClassifier(), nullptr);
  const auto& model = dynamic_cast<const StructuralSvmModel&>(
      trainer.train(training.samples, training.groups, Vector(), scaling));

  // The parameters are the number of groups and then the number of features; 3 x 2 gives the six
  // weights checked next.
  EXPECT_EQ(model.getParameters(), (std::vector<double>{3, 2}));
  EXPECT_EQ(model.getWeights().size(), 6u);
  EXPECT_EQ(model.getScaling(), scaling);
  const std::shared_ptr<IClassifier> classifier = trainer.getClassifier();
  ASSERT_NE(classifier, nullptr);
  // The raw samples go in here: the classifier applies the model's scaling itself, so scaling them
  // beforehand would do it twice.
  EXPECT_EQ(classifier->classify(training.samples), training.groups);
  // The mean of the training samples scales to 0, where every group scores 0.
  EXPECT_EQ(classifier->classify(scaling->getOffset()), StructuralSvmClassifier::noGroup);
  // A model rebuilt with the stored scaling classifies as the trainer's classifier.
  StructuralSvmModel rebuilt(model.getWeights(), model.getParameters());
  // The scaling is set before the classifier is built from the model, since the samples below are
  // passed unscaled.
  rebuilt.setScaling(std::make_shared<scaling::AbstractScaling>(scaling->getOffset(), scaling->getQuotient()));
  EXPECT_EQ(StructuralSvmClassifier(rebuilt).classify(training.samples), training.groups);
}

TEST(StructuralSvmTrainer, RefusesBadGroupsAndKeepsItsClassifier) {
  const testdata::LabelledSamples training = structuralSvmTraining();
  // Unscaled, these samples are far from separable through the origin and the solver needs
  // tens of seconds.
  auto unitVariance = std::make_shared<scaling::UnitVarianceScaling>();
  unitVariance->fit(training.samples);
  StructuralSvmTrainer trainer;
  std::vector<std::uint64_t> shifted = training.groups;
  // Groups 0, 1, 2 become 1, 2, 3, so the required 0 is absent.
  for (std::uint64_t& g : shifted) ++g;
  EXPECT_THAT([&] { trainer.train(training.samples, shifted, Vector(), unitVariance); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("First Group should be '0'")));
  // A failed first training leaves the trainer without a classifier.
  EXPECT_EQ(trainer.getClassifier(), nullptr);

  trainer.train(training.samples, training.groups, Vector(), unitVariance);
  // Holding the pointer keeps the first classifier alive, so the comparison at the end of the test
  // can only succeed for the very same object.
  const std::shared_ptr<IClassifier> first = trainer.getClassifier();
  std::vector<std::uint64_t> gap = training.groups;
  // Groups 0, 1, 2 become 0, 2, 4: the start is right, but 1 is skipped.
  for (std::uint64_t& g : gap) g *= 2;
  EXPECT_THAT([&] { trainer.train(training.samples, gap, Vector(), unitVariance); },
              testing::ThrowsMessage<TavriException>(
                  testing::StrEq("Expected a monotone increasing sequence. Expected group 1 get 2")));
  // Two labels stand against thirty samples, which is reported as a std::invalid_argument and not
  // as a TavriException.
  EXPECT_THAT([&] { trainer.train(training.samples, {0, 1}, Vector(), unitVariance); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Size of groups does not match size of training")));
  EXPECT_EQ(trainer.getClassifier(), first);
}

// One hand-made model, one sample and the group expected for it. The weights are stored group
// after group: with parameters {3, 2} the first two belong to group 0, the next two to group 1 and
// the last two to group 2.
struct StructuralPickCase {
  const char* name;
  std::vector<double> weights;
  std::vector<double> parameters;
  std::vector<double> sample;
  std::uint64_t expected;
};

class StructuralSvmClassifierPicks : public testing::TestWithParam<StructuralPickCase> {};

TEST_P(StructuralSvmClassifierPicks, TheGreatestPositiveScore) {
  const StructuralPickCase& c = GetParam();
  // The target vectors get their full size first, because std::copy writes into existing elements
  // and does not grow them.
  Vector weights(c.weights.size());
  std::copy(c.weights.begin(), c.weights.end(), weights.begin());
  Vector sample(c.sample.size());
  std::copy(c.sample.begin(), c.sample.end(), sample.begin());
  EXPECT_EQ(StructuralSvmClassifier(StructuralSvmModel(weights, c.parameters)).classify(sample), c.expected);
}

constexpr std::uint64_t structuralNoGroup = StructuralSvmClassifier::noGroup;

// In "Greatest" the sample (1, 2) scores 1, 2 and -3, so group 1 wins. In the tie (2, 5) scores 0,
// 2 and 2, and the lower of the two best groups is taken. In "AllScoresZeroOrBelow" the scores are
// -1 and 0; a score of exactly 0 is not enough. With a single group the sign alone decides.
INSTANTIATE_TEST_SUITE_P(
    StructuralSvm, StructuralSvmClassifierPicks,
    testing::Values(StructuralPickCase{"Greatest", {1, 0, 0, 1, -1, -1}, {3, 2}, {1, 2}, 1},
                    StructuralPickCase{"TieGoesToLowerGroup", {0, 0, 1, 0, 1, 0}, {3, 2}, {2, 5}, 1},
                    StructuralPickCase{"AllScoresZeroOrBelow", {1, 0, 0, 1}, {2, 2}, {-1, 0}, structuralNoGroup},
                    StructuralPickCase{"OneGroupPositive", {1, 1}, {1, 2}, {1, 0}, 0},
                    StructuralPickCase{"OneGroupNegative", {1, 1}, {1, 2}, {-1, 0}, structuralNoGroup}),
    [](const auto& info) { return std::string(info.param.name); });

// Model parameters that do not fit two weights, with the exact text of the resulting exception.
struct StructuralShapeCase {
  const char* name;
  std::vector<double> parameters;  // groups, features
  const char* text;
};

class StructuralSvmClassifierShapes : public testing::TestWithParam<StructuralShapeCase> {};

TEST_P(StructuralSvmClassifierShapes, RefuseModelsWithoutOne) {
  // The model itself takes these parameters without complaint, as it is built outside the checked
  // lambda. The exception has to come from constructing the classifier or from classifying.
  const StructuralSvmModel model(testdata::vectorOf({1, 2}), GetParam().parameters);
  EXPECT_THAT([&] { StructuralSvmClassifier(model).classify(testdata::vectorOf({1, 2})); },
              testing::ThrowsMessage<std::out_of_range>(testing::StrEq(GetParam().text)));
}

// Two weights: enough for 1 x 2 or 2 x 1, not for 2 x 2.
INSTANTIATE_TEST_SUITE_P(
    StructuralSvm, StructuralSvmClassifierShapes,
    testing::Values(
        StructuralShapeCase{"OneParameter", {1}, "Structural SVM model needs two parameters"},
        StructuralShapeCase{"TooFewWeights", {2, 2}, "Structural SVM model has fewer weights than groups times features"},
        StructuralShapeCase{"NegativeGroups", {-1, 2}, "Structural SVM model has invalid parameters"},
        StructuralShapeCase{"NotANumber", {2, std::nan("")}, "Structural SVM model has invalid parameters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StructuralSvmClassifier, RefusesSamplesOfAnotherWidth) {
  // One group with two features, so a sample of one value does not fit.
  const StructuralSvmClassifier classifier(StructuralSvmModel(testdata::vectorOf({1, 2}), {1, 2}));
  EXPECT_THAT([&] { classifier.classify(testdata::vectorOf({1})); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Number of features does not match the model")));
  // Samples are the columns of a SampleMatrix: two features and no samples fit the model and give
  // an empty result, not an error.
  EXPECT_TRUE(classifier.classify(SampleMatrix(2, 0)).empty());
}

}  // namespace
}  // namespace tavri::math::classification
