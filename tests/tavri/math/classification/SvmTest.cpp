/*
 * Checks the kernel SVM: a trainer that builds one binary model per group, and a classifier that
 * evaluates these models and picks the group with the greatest score. The trainer derives one
 * kernel width, gamma, from the distances between scaled samples and gives it to the binary
 * models. The finished model carries the scaling along, so the trained classifier is fed raw
 * samples. Other tests rebuild classifiers from stored values or by hand, which pins down the
 * score formula, ties, the fallback answer and the refusal of input that does not fit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ClassificationTestData.h"
#include "tests/tavri/math/MatrixFixtures.h"
#include "tavri/math/classification/SvmClassifier.h"
#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"

namespace tavri::math::classification {
namespace {

using testdata::Vector;
using Matrix = boost::numeric::ublas::matrix<double>;

// The scaling is returned already fitted, so that the same object can serve the training and the
// expected values of a test.
std::shared_ptr<scaling::IScaling> svmUnitVariance(const SampleMatrix& samples) {
  auto scaling = std::make_shared<scaling::UnitVarianceScaling>();
  scaling->fit(samples);
  return scaling;
}

testdata::LabelledSamples svmThreeGroups() {
  return testdata::gaussianBlobs({{0, 0}, {6, 1}, {2, 7}}, 10, 1.0, 5);
}

TEST(SvmTrainer, KernelWidthIsOnePointFiveOverTheMeanSquaredDistance) {
  const testdata::LabelledSamples training = svmThreeGroups();
  const auto scaling = svmUnitVariance(training.samples);
  SvmTrainer trainer;
  const auto& model = dynamic_cast<const SvmModel&>(
      trainer.train(training.samples, training.groups, testdata::constantPriors(30), scaling));

  // Fewer than 2000 samples: the subset is all of them. Mean of |x_i - x_j|^2 over i < j.
  SampleMatrix scaled = training.samples;
  // Scaling works in place, hence on a copy; the raw samples are still needed for classifying at
  // the end.
  scaling->scale(scaled);
  double sum = 0.0;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < 30; ++i) {
    // Starting at i + 1 counts each pair once and leaves out the zero distance of a sample to
    // itself, which would lower the mean. Thirty samples give 435 pairs.
    for (std::size_t j = i + 1; j < 30; ++j) {
      double squared = 0.0;
      for (std::size_t f = 0; f < 2; ++f) squared += std::pow(scaled(f, i) - scaled(f, j), 2);
      sum += squared;
      ++pairs;
    }
  }
  const double expectedGamma = 1.5 / (sum / static_cast<double>(pairs));

  EXPECT_EQ(model.getScaling(), scaling);
  EXPECT_EQ(model.getGroups(), (std::vector<std::uint64_t>{0, 1, 2}));
  ASSERT_EQ(model.getNumberOfBinaryModels(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const BinarySvmModel& binary = model.getBinaryModel(k);
    EXPECT_EQ(binary.getGroup(), k);
    // The tolerance is relative, because the sum may be formed in another order than here and
    // differ in the last digits.
    EXPECT_NEAR(binary.getGamma(), expectedGamma, 1e-12 * expectedGamma);
    // Basis vectors are the rows of their matrix, one per alpha, while SampleMatrix keeps samples
    // in columns.
    EXPECT_EQ(binary.getAlphas().size(), binary.getBasisVectors().size1());
    EXPECT_EQ(binary.getBasisVectors().size2(), 2u);
  }
  // This text is the one libstdc++ gives for std::vector::at, so the expectation holds with that
  // standard library.
  EXPECT_THAT([&] { model.getBinaryModel(3); },
              testing::ThrowsMessage<std::out_of_range>(
                  testing::StrEq("vector::_M_range_check: __n (which is 3) >= this->size() (which is 3)")));
  EXPECT_EQ(trainer.getClassifier()->classify(training.samples), training.groups);
}

TEST(SvmTrainer, KernelWidthSubsetFollowsTheSeed) {
  // Beyond 2000 samples the kernel width rests on a random subset of 2000.
  const testdata::LabelledSamples training = testdata::gaussianBlobs({{0, 0}, {3, 3}}, 1001, 1.0, 3);
  const auto gamma = [&](std::optional<std::uint32_t> seed) {
    // The optional allows a run without any fixed seed. It is declared before the trainer and
    // therefore still exists while train runs.
    std::optional<RandomSeed::Fixed> fixed;
    if (seed) fixed.emplace(*seed);
    SvmTrainer trainer;
    return dynamic_cast<const SvmModel&>(
               trainer.train(training.samples, training.groups, Vector(), std::make_shared<scaling::AbstractScaling>()))
        .getBinaryModel(0)
        .getGamma();
  };
  EXPECT_EQ(gamma(std::nullopt), gamma(std::nullopt)) << "the library's own seed is fixed";
  EXPECT_EQ(gamma(1), gamma(1));
  // Different seeds have to pick different subsets, and these show up as slightly different mean
  // distances.
  EXPECT_NE(gamma(1), gamma(2));
}

TEST(SvmTrainer, GroupsNeedNotBeConsecutive) {
  testdata::LabelledSamples training = testdata::gaussianBlobs({{0, 0}, {5, 5}}, 10, 1.0, 9);
  // Groups 0 and 1 become 2 and 5, so a result that is an index into the binary models instead of
  // a group would be noticed.
  for (std::uint64_t& g : training.groups) g = g == 0 ? 2 : 5;
  SvmTrainer trainer;
  const auto& model = dynamic_cast<const SvmModel&>(
      trainer.train(training.samples, training.groups, testdata::constantPriors(20), svmUnitVariance(training.samples)));
  EXPECT_EQ(model.getGroups(), (std::vector<std::uint64_t>{2, 5}));
  EXPECT_EQ(model.getBinaryModel(0).getGroup(), 2u);
  EXPECT_EQ(model.getBinaryModel(1).getGroup(), 5u);

  // Widely scattered probes around the midpoint between both blobs reach regions far from the
  // training data; even there the answer has to be one of the trained groups.
  const testdata::LabelledSamples probes = testdata::gaussianBlobs({{2.5, 2.5}}, 200, 6.0, 10);
  for (std::uint64_t g : trainer.getClassifier()->classify(probes.samples)) EXPECT_TRUE(g == 2 || g == 5) << g;
  EXPECT_EQ(trainer.getClassifier()->classify(training.samples), training.groups);
}

TEST(SvmClassifier, BuiltFromAStoredModelScoresAsTheTrainersOwn) {
  const testdata::LabelledSamples training = svmThreeGroups();
  const auto scaling = svmUnitVariance(training.samples);
  SvmTrainer trainer;
  // The model is copied out of the reference that train returns, so it stands on its own beside
  // the trainer.
  const SvmModel model = dynamic_cast<const SvmModel&>(
      trainer.train(training.samples, training.groups, testdata::constantPriors(30), scaling));
  // The cast from the interface gives access to getScores and getWeights, which are compared
  // below.
  const auto own = std::dynamic_pointer_cast<SvmClassifier>(trainer.getClassifier());
  ASSERT_NE(own, nullptr);

  // What a reader of the project file rebuilds: the five values of every binary model and a
  // plain scaling from the stored offset and quotient.
  std::vector<BinarySvmModel> binaries;
  for (const BinarySvmModel& b : model.getBinaryModels()) {
    binaries.emplace_back(b.getAlphas(), b.getBasisVectors(), b.getBeta(), b.getGamma(), b.getGroup());
  }
  const SvmClassifier rebuilt(SvmModel(model.getGroups(), binaries,
                                       std::make_shared<scaling::AbstractScaling>(scaling->getOffset(),
                                                                                  scaling->getQuotient())));
  EXPECT_EQ(rebuilt.getNumberOfGroups(), 3u);

  const testdata::LabelledSamples probes = testdata::gaussianBlobs({{3, 3}}, 50, 4.0, 12);
  EXPECT_EQ(rebuilt.classify(probes.samples), own->classify(probes.samples));
  for (std::size_t j = 0; j < 50; ++j) {
    const Vector probe = testdata::column(probes.samples, j);
    // The scores are compared without tolerance: the same stored values put through the same
    // calculation must give identical doubles. Single samples and whole matrices are both tried,
    // since classify has a form for each.
    EXPECT_EQ(rebuilt.getScores(probe), own->getScores(probe)) << "probe " << j;
    EXPECT_EQ(rebuilt.classify(probe), own->classify(probe));
  }
  // The weights have one row per feature and one column per group.
  ASSERT_EQ(own->getWeights().size1(), 2u);
  ASSERT_EQ(own->getWeights().size2(), 3u);
  test::expectMatrixNear(rebuilt.getWeights(), own->getWeights());
}

// Training input that is refused with a std::invalid_argument, and its exact message. The samples
// are given column by column.
struct SvmFailureCase {
  const char* name;
  SampleMatrix samples;
  std::vector<std::uint64_t> groups;
  const char* message;
};

class SvmTrainerFailures : public testing::TestWithParam<SvmFailureCase> {};

TEST_P(SvmTrainerFailures, RefusesWithTheMessage) {
  const SvmFailureCase& c = GetParam();
  SvmTrainer trainer;
  EXPECT_THAT([&] { trainer.train(c.samples, c.groups, Vector(), std::make_shared<scaling::AbstractScaling>()); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(c.message)));
  // The refusal comes before any classifier is stored, so the getter still returns null.
  EXPECT_EQ(trainer.getClassifier(), nullptr);
}

// A single sample has no pair at all, so it is refused with the same message as equal samples. In
// "GroupsShort" three samples come with two labels.
INSTANTIATE_TEST_SUITE_P(
    Svm, SvmTrainerFailures,
    testing::Values(
        // A mean squared distance of 0 would make the kernel width infinite.
        SvmFailureCase{"AllSamplesEqual", testdata::columnsOf({{1, 2}, {1, 2}, {1, 2}}), {0, 1, 0},
                       "Cannot train SVM: need at least two different training samples"},
        SvmFailureCase{"OneSample", testdata::columnsOf({{1, 2}}), {0},
                       "Cannot train SVM: need at least two different training samples"},
        SvmFailureCase{"GroupsShort", testdata::columnsOf({{1, 2}, {3, 4}, {0, 1}}), {0, 1},
                       "Size of groups does not match size of training"}),
    [](const auto& info) { return std::string(info.param.name); });

// A function with a single basis vector b and alpha a: f(x) = a * exp(-gamma * |x - b|^2) - beta.
BinarySvmModel svmSingleBasis(double alpha, std::initializer_list<double> basis, double beta, std::uint64_t group) {
  // Gamma is fixed at 0.5, so a squared distance of 2 gives a kernel value of exp(-1). The matrix
  // gets one row, matching the single alpha.
  return BinarySvmModel(testdata::vectorOf({alpha}), test::matrixFromRows<Matrix>({basis}), beta, 0.5, group);
}

TEST(SvmClassifier, ScoresTiesAndWeightsOfAHandMadeModel) {
  // Groups 3 and 7 share one function: the lower group wins the tie.
  const SvmClassifier tied(SvmModel({3, 7}, {svmSingleBasis(1, {0, 0}, 0, 3), svmSingleBasis(1, {0, 0}, 0, 7)}, nullptr));
  // Both functions give exp(-1) at (1, 1). The models here have no scaling, so samples are used as
  // they are.
  EXPECT_EQ(tied.classify(testdata::vectorOf({1, 1})), 3u);

  const SvmClassifier classifier(
      SvmModel({0, 1}, {svmSingleBasis(2, {1, 0}, 0.5, 0), svmSingleBasis(-1, {0, 1}, -1, 1)}, nullptr));
  // At (1, 0): 2 * exp(0) - 0.5 = 1.5 and -1 * exp(-0.5 * 2) + 1 = 1 - e^-1.
  const std::vector<double> scores = classifier.getScores(testdata::vectorOf({1, 0}));
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_DOUBLE_EQ(scores[0], 1.5);
  EXPECT_DOUBLE_EQ(scores[1], 1.0 - std::exp(-1.0));
  EXPECT_EQ(classifier.classify(testdata::vectorOf({1, 0})), 0u);
  // Far away both kernels vanish: 0 - 0.5 against 0 + 1.
  EXPECT_EQ(classifier.classify(testdata::vectorOf({50, 50})), 1u);
  // Each column is the sum of alpha times basis vector for one group: 2 * (1, 0) = (2, 0) and -1 *
  // (0, 1) = (0, -1). Beta plays no part.
  test::expectMatrixNear(classifier.getWeights(), test::matrixFromRows<Matrix>({{2, 0}, {0, -1}}));
  EXPECT_TRUE(classifier.classify(SampleMatrix(2, 0)).empty());

  // A NaN beta makes both scores NaN, and no comparison with NaN is true, so no group can win. The
  // answer is then 0, although the model knows just 4 and 6; a model without groups gives the
  // same.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SvmClassifier undecided(
      SvmModel({4, 6}, {svmSingleBasis(1, {0, 0}, nan, 4), svmSingleBasis(1, {0, 0}, nan, 6)}, nullptr));
  EXPECT_EQ(undecided.classify(testdata::vectorOf({0, 0})), 0u);
  EXPECT_EQ(SvmClassifier(SvmModel()).classify(testdata::vectorOf({0, 0})), 0u);
}

TEST(SvmClassifier, RefusesBrokenModelsAndSamples) {
  // Two rows mean two basis vectors, against the one alpha passed below.
  Matrix twoRows(2, 2, 0.0);
  EXPECT_THAT([&] { SvmClassifier(SvmModel({0}, {BinarySvmModel(testdata::vectorOf({1}), twoRows, 0, 1, 0)}, nullptr)); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Binary SVM model needs one alpha per basis vector")));
  // The first model works on two features and the second on three, so no sample could suit both.
  // Building the classifier is enough to raise the exception; nothing is classified.
  EXPECT_THAT([&] {
    SvmClassifier(SvmModel({0, 1}, {svmSingleBasis(1, {0, 0}, 0, 0), svmSingleBasis(1, {0, 0, 0}, 0, 1)}, nullptr));
  },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Binary SVM models differ in their number of features")));
  const SvmClassifier classifier(SvmModel({0}, {svmSingleBasis(1, {0, 0}, 0, 0)}, nullptr));
  // The width of a sample is known only now, so this check belongs to classify and not to the
  // construction.
  EXPECT_THAT([&] { classifier.classify(testdata::vectorOf({1, 2, 3})); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Number of features does not match the model")));
}

}  // namespace
}  // namespace tavri::math::classification
