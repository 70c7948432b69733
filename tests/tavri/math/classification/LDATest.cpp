/*
 * Checks linear discriminant training and classification against a plain textbook implementation
 * and against scores worked out by hand. Training turns samples, group numbers and priors into a
 * model of one constant and one coefficient row per group; the classifier scales a sample, adds
 * its weighted features to the constants and picks the group with the greatest score. The tests
 * also cover refused input, a group without samples, ties and NaN scores, and classifying many
 * samples at once. A trainer has no classifier until a training succeeds, and a failed training
 * must leave the earlier classifier in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "ClassificationTestData.h"
#include "tests/tavri/math/MatrixFixtures.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"

namespace tavri::math::classification {
namespace {

using testdata::Vector;
using Matrix = boost::numeric::ublas::matrix<double>;

// Stands for "leave the samples as they are": the comparisons with the textbook on raw samples
// hold only if this scaling changes nothing.
std::shared_ptr<scaling::IScaling> ldaNoScaling() { return std::make_shared<scaling::AbstractScaling>(); }

// Linear discriminant analysis as the textbooks write it: the pooled covariance S over n - g
// degrees of freedom, inverted by Gauss-Jordan elimination; w_k = S^-1 mu_k and
// c_k = log(prior_k) - mu_k^T S^-1 mu_k / 2.
struct TextbookLda {
  std::vector<Vector> coefficients;
  std::vector<double> constants;

  // Expects every group from 0 to g − 1 to have at least one sample, as the means are divided by
  // the counts, and more samples than groups, as n − g is the divisor of the covariance. One prior
  // serves all groups.
  TextbookLda(const SampleMatrix& x, const std::vector<std::uint64_t>& groups, std::size_t g, double prior) {
    const std::size_t d = x.size1();
    const std::size_t n = x.size2();
    std::vector<Vector> means(g, Vector(d, 0.0));
    std::vector<double> counts(g, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < d; ++i) means[groups[j]][i] += x(i, j);
      counts[groups[j]] += 1.0;
    }
    for (std::size_t k = 0; k < g; ++k) means[k] /= counts[k];

    Matrix covariance(d, d, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t a = 0; a < d; ++a) {
        for (std::size_t b = 0; b < d; ++b) {
          // Each sample is measured from the mean of its own group, so the distance between the
          // groups does not enter the covariance.
          covariance(a, b) += (x(a, j) - means[groups[j]][a]) * (x(b, j) - means[groups[j]][b]);
        }
      }
    }
    // One degree of freedom is lost per estimated mean: 36 samples in 3 groups divide by 33. The
    // operands are unsigned, so the subtraction has to happen with n above g.
    covariance /= static_cast<double>(n - g);
    const Matrix inverse = invert(covariance);

    for (std::size_t k = 0; k < g; ++k) {
      Vector w(d, 0.0);
      for (std::size_t a = 0; a < d; ++a) {
        // Row a of the inverse times the group mean, which gives w = S⁻¹ μ.
        for (std::size_t b = 0; b < d; ++b) w[a] += inverse(a, b) * means[k][b];
      }
      double quadratic = 0.0;
      // Reuses w, as μᵀ S⁻¹ μ is simply μᵀ w.
      for (std::size_t a = 0; a < d; ++a) quadratic += means[k][a] * w[a];
      coefficients.push_back(w);
      constants.push_back(std::log(prior) - 0.5 * quadratic);
    }
  }

  // Returns the group with the greatest linear score. The strict comparison leaves a tie with the
  // lower group, and a NaN score is never taken because it does not compare greater.
  std::uint64_t classify(const Vector& sample) const {
    std::uint64_t best = 0;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < constants.size(); ++k) {
      double score = constants[k];
      for (std::size_t i = 0; i < sample.size(); ++i) score += coefficients[k][i] * sample[i];
      if (score > bestScore) {
        bestScore = score;
        best = k;
      }
    }
    return best;
  }

  // Applies the same row operations to a and to an identity matrix; once a has become the
  // identity, the other holds the inverse. The argument is taken by value because it is consumed.
  // A singular matrix would lead to a division by a zero pivot.
  static Matrix invert(Matrix a) {
    const std::size_t d = a.size1();
    Matrix inverse = boost::numeric::ublas::identity_matrix<double>(d);
    for (std::size_t c = 0; c < d; ++c) {
      // Takes the row with the largest absolute entry in this column as the pivot, which avoids
      // dividing by zero or by a tiny number when a better row exists. Rows above c are already
      // finished and are not searched.
      std::size_t pivot = c;
      for (std::size_t r = c + 1; r < d; ++r) {
        if (std::abs(a(r, c)) > std::abs(a(pivot, c))) pivot = r;
      }
      for (std::size_t k = 0; k < d; ++k) {
        std::swap(a(c, k), a(pivot, k));
        std::swap(inverse(c, k), inverse(pivot, k));
      }
      // Copied first, because the loop overwrites a(c, c) with 1 when k reaches c, and the
      // remaining entries must still be divided by the old value.
      const double p = a(c, c);
      for (std::size_t k = 0; k < d; ++k) {
        a(c, k) /= p;
        inverse(c, k) /= p;
      }
      for (std::size_t r = 0; r < d; ++r) {
        // The pivot row must keep its 1; subtracting it from itself would wipe it out.
        if (r == c) continue;
        // Also copied before the loop, which turns a(r, c) into 0 when k reaches c.
        const double factor = a(r, c);
        for (std::size_t k = 0; k < d; ++k) {
          a(r, k) -= factor * a(c, k);
          inverse(r, k) -= factor * inverse(c, k);
        }
      }
    }
    return inverse;
  }
};

// Three overlapping groups of 12 samples in three features, so that some test points lie
// near the decision boundaries.
testdata::LabelledSamples ldaTraining() {
  // The fixed seed makes each call return the same 36 samples, ordered as 12 of group 0, 12 of
  // group 1 and 12 of group 2.
  return testdata::gaussianBlobs({{0, 0, 0}, {3, 1, -1}, {1, 3, 2}}, 12, 1.3, 7);
}

TEST(LDATrainer, MatchesTextbookLdaWithEqualPriors) {
  const testdata::LabelledSamples training = ldaTraining();
  LDATrainer trainer;
  // The cast to a reference throws if the trainer returns another kind of model, so a wrong type
  // fails the test at once.
  const auto& model = dynamic_cast<const LDAModel&>(
      trainer.train(training.samples, training.groups, testdata::constantPriors(36), ldaNoScaling()));
  const TextbookLda textbook(training.samples, training.groups, 3, 0.5);

  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < 3; ++i) {
      // The model stores one row per group and one column per feature, the transpose of what the
      // classifier's getCoefficients returns.
      EXPECT_NEAR(model.getCoefficients()(k, i), textbook.coefficients[k][i], 1e-9) << "group " << k;
    }
    // The prior is added as it is where the textbook adds its logarithm.
    EXPECT_NEAR(model.getConstants()[k] - textbook.constants[k], 0.5 - std::log(0.5), 1e-9) << "group " << k;
  }

  // Same centres as the training but a wider spread, 2.0 instead of 1.3, and another seed, giving
  // 3 · 40 = 120 new samples.
  const testdata::LabelledSamples test = testdata::gaussianBlobs({{0, 0, 0}, {3, 1, -1}, {1, 3, 2}}, 40, 2.0, 99);
  const std::vector<std::uint64_t> predicted = trainer.getClassifier()->classify(test.samples);
  ASSERT_EQ(predicted.size(), 120u);
  std::size_t wrong = 0;
  for (std::size_t j = 0; j < predicted.size(); ++j) {
    // The constants differ from the textbook by 0.5 − log 0.5 ≈ 1.193, but by the same amount in
    // each group, so the greatest score stays with the same group.
    EXPECT_EQ(predicted[j], textbook.classify(testdata::column(test.samples, j))) << "sample " << j;
    if (predicted[j] != test.groups[j]) ++wrong;
  }
  // If all points lay clearly inside their groups, two quite different classifiers could agree;
  // some misplaced points show that the comparison reaches the boundaries.
  EXPECT_GT(wrong, 0u) << "the test points should reach across the boundaries";
}

TEST(LDATrainer, AddsThePriorUnchangedToTheConstant) {
  const testdata::LabelledSamples training = ldaTraining();
  LDATrainer trainer;
  // Kept as a copy and not as a reference, because the same trainer is trained again below and the
  // two results are to be compared.
  const LDAModel equal = dynamic_cast<const LDAModel&>(
      trainer.train(training.samples, training.groups, testdata::constantPriors(36), ldaNoScaling()));
  Vector priors = testdata::constantPriors(36);
  // Entry 0 belongs to group 0. Raising it from 0.5 to 2 must lift that group's constant by 1.5,
  // whereas a logarithm would lift it by log 4 ≈ 1.386.
  priors[0] = 2.0;
  const LDAModel raised =
      dynamic_cast<const LDAModel&>(trainer.train(training.samples, training.groups, priors, ldaNoScaling()));
  EXPECT_NEAR(raised.getConstants()[0] - equal.getConstants()[0], 1.5, 1e-12);
  // Exact equality is meant here: the samples are the same, so nothing but the constant of group 0
  // may depend on the changed prior.
  EXPECT_EQ(raised.getConstants()[1], equal.getConstants()[1]);
  EXPECT_EQ(raised.getCoefficients()(0, 0), equal.getCoefficients()(0, 0));
}

// Compares two routes that should agree: raw samples with the scaling handed to the trainer, and
// samples scaled beforehand with no further scaling. The first classifier then gets raw samples
// and the second scaled ones.
TEST(LDATrainer, ClassifierScalesItsInputAsTrainingDid) {
  const testdata::LabelledSamples training = ldaTraining();
  auto unitVariance = std::make_shared<scaling::UnitVarianceScaling>();
  unitVariance->fit(training.samples);
  // scale() works in place, so it is given a copy and the raw samples stay available for the first
  // trainer.
  SampleMatrix scaled = training.samples;
  unitVariance->scale(scaled);

  LDATrainer onRaw;
  const auto& model = onRaw.train(training.samples, training.groups, testdata::constantPriors(36), unitVariance);
  // The model must share the very scaling object it was given, not hold one of its own.
  EXPECT_EQ(model.getScaling(), unitVariance);
  LDATrainer onScaled;
  onScaled.train(scaled, training.groups, testdata::constantPriors(36), ldaNoScaling());

  const auto raw = std::dynamic_pointer_cast<LDAClassifier>(onRaw.getClassifier());
  const auto plain = std::dynamic_pointer_cast<LDAClassifier>(onScaled.getClassifier());
  ASSERT_TRUE(raw && plain);
  // Steps of five visit samples 0, 5, …, 35, which touches all three groups.
  for (std::size_t j = 0; j < 36; j += 5) {
    const Vector rawScores = raw->getScores(testdata::column(training.samples, j));
    const Vector plainScores = plain->getScores(testdata::column(scaled, j));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(rawScores[k], plainScores[k], 1e-9);
  }
}

struct LdaFailureCase {
  const char* name;
  SampleMatrix samples;
  std::vector<std::uint64_t> groups;
  // The number of priors to create, not their values; each of them is 0.5.
  std::size_t priors;
  const char* message;
};

class LDATrainerFailures : public testing::TestWithParam<LdaFailureCase> {};

TEST_P(LDATrainerFailures, RefusesWithTheMessage) {
  const LdaFailureCase& c = GetParam();
  LDATrainer trainer;
  EXPECT_THAT([&] { trainer.train(c.samples, c.groups, testdata::constantPriors(c.priors), ldaNoScaling()); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(c.message)));
  // The trainer is new, so a classifier present here would have come from the refused training.
  EXPECT_EQ(trainer.getClassifier(), nullptr);
}

// Most cases satisfy the other conditions, so that the message points at one cause. In
// FeatureConstantWithinGroups the second feature is 0 throughout group 0 and 1 throughout group 1,
// so its variance within the groups is 0. In TooFewPriors the highest group number 2 means three
// groups, which 4 samples allow but 2 priors do not cover.
INSTANTIATE_TEST_SUITE_P(
    LDA, LDATrainerFailures,
    testing::Values(
        LdaFailureCase{"NoSamples", SampleMatrix(3, 0), {}, 0, "Training is empty"},
        LdaFailureCase{"NoFeatures", SampleMatrix(0, 4), {0, 0, 1, 1}, 4, "Training is empty"},
        LdaFailureCase{"GroupsShort", testdata::columnsOf({{1}, {2}, {3}}), {0, 1}, 3,
                       "Size of groups does not match size of training"},
        // Four samples span at most three directions around their group means.
        LdaFailureCase{"FewerSamplesThanFeatures",
                       testdata::columnsOf({{1, 2, 3, 4, 5}, {2, 1, 4, 3, 0}, {7, 3, 2, 2, 1}, {0, 5, 1, 8, 3}}),
                       {0, 0, 1, 1}, 4, "Covariance is not positive definite"},
        LdaFailureCase{"FeatureConstantWithinGroups",
                       testdata::columnsOf({{1, 0}, {2, 0}, {5, 1}, {7, 1}, {3, 0}}), {0, 0, 1, 1, 0}, 5,
                       "Covariance is not positive definite"},
        // Every sample at its group mean: the whole factor is zero.
        LdaFailureCase{"EverySampleAtItsGroupMean", testdata::columnsOf({{1, 2}, {1, 2}, {4, 0}, {4, 0}}),
                       {0, 0, 1, 1}, 4, "Covariance is not positive definite"},
        // n - g would be 0 (or wrap around for a huge group number).
        LdaFailureCase{"AsManySamplesAsGroups", testdata::columnsOf({{1, 2}, {3, 1}}), {0, 1}, 2,
                       "Training needs more samples than groups"},
        LdaFailureCase{"HugeGroupNumber", testdata::columnsOf({{1}, {2}, {3}}),
                       {0, std::numeric_limits<std::uint64_t>::max(), 0}, 3,
                       "Training needs more samples than groups"},
        LdaFailureCase{"TooFewPriors", testdata::columnsOf({{1}, {2}, {3}, {5}}), {0, 1, 1, 2}, 2,
                       "Too few priors for the number of groups"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LDATrainer, KeepsItsClassifierUntilTheNextSuccessfulTraining) {
  const testdata::LabelledSamples training = ldaTraining();
  LDATrainer trainer;
  EXPECT_EQ(trainer.getClassifier(), nullptr);
  trainer.train(training.samples, training.groups, testdata::constantPriors(36), ldaNoScaling());
  const std::shared_ptr<IClassifier> first = trainer.getClassifier();
  ASSERT_NE(first, nullptr);
  // Asking twice must give the same object, not a new classifier per call.
  EXPECT_EQ(trainer.getClassifier(), first);
  const Vector probe = testdata::vectorOf({1, 1, 1});
  const Vector firstScores = std::dynamic_pointer_cast<LDAClassifier>(first)->getScores(probe);

  // A refused training in between must neither remove nor replace the classifier of the last
  // successful one.
  EXPECT_THAT([&] { trainer.train(SampleMatrix(3, 0), {}, Vector(), ldaNoScaling()); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("Training is empty")));
  EXPECT_EQ(trainer.getClassifier(), first);

  const testdata::LabelledSamples other = testdata::gaussianBlobs({{5, 5, 5}, {0, 0, 0}}, 10, 1.0, 3);
  trainer.train(other.samples, other.groups, testdata::constantPriors(20), ldaNoScaling());
  // The pointer first still keeps the old classifier alive, so the new one cannot sit at the same
  // address and the comparison is reliable.
  EXPECT_NE(trainer.getClassifier(), first);
  const Vector laterScores = std::dynamic_pointer_cast<LDAClassifier>(first)->getScores(probe);
  // The second training has only two groups, so a classifier that looked into the trainer's
  // current model would now return 2 scores instead of 3.
  ASSERT_EQ(laterScores.size(), 3u) << "the first classifier keeps its own copy of the first model";
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(laterScores[k], firstScores[k]);
}

TEST(LDATrainer, GroupWithoutSamplesNeverWins) {
  // Groups 1 and 2 only: group 0 has no mean and must not take every sample.
  const testdata::LabelledSamples blobs = testdata::gaussianBlobs({{0, 0}, {4, 4}}, 8, 1.0, 11);
  std::vector<std::uint64_t> groups;
  // Shifts the groups from 0 and 1 to 1 and 2, which leaves group 0 without any sample.
  for (std::uint64_t g : blobs.groups) groups.push_back(g + 1);
  LDATrainer trainer;
  trainer.train(blobs.samples, groups, testdata::constantPriors(16), ldaNoScaling());
  const auto classifier = std::dynamic_pointer_cast<LDAClassifier>(trainer.getClassifier());
  ASSERT_NE(classifier, nullptr);
  // Groups are counted up to the highest number that occurs, 2 + 1 = 3, including the empty one.
  EXPECT_EQ(classifier->getNumberOfGroups(), 3u);
  EXPECT_EQ(classifier->classify(blobs.samples), groups);
  // Negative infinity lies below any finite score, so the empty group cannot win. Its mean would
  // be 0 / 0, and the zero coefficients below show that no NaN from it reaches the model.
  EXPECT_EQ(classifier->getScores(testdata::vectorOf({2, 2}))[0], -std::numeric_limits<double>::infinity());
  const Matrix coefficients = classifier->getCoefficients();
  // Row is the feature and column the group, so these two entries are both features of the empty
  // group 0.
  EXPECT_EQ(coefficients(0, 0), 0.0);
  EXPECT_EQ(coefficients(1, 0), 0.0);
}

// The constants double as the scores and their number sets the number of groups; expected is the
// index that should win.
struct LdaPickCase {
  const char* name;
  std::vector<double> constants;
  std::uint64_t expected;
};

class LDAClassifierPicks : public testing::TestWithParam<LdaPickCase> {};

// Zero coefficients: the scores are the constants themselves.
TEST_P(LDAClassifierPicks, TheGreatestScore) {
  const std::vector<double>& constants = GetParam().constants;
  Vector c(constants.size());
  std::copy(constants.begin(), constants.end(), c.begin());
  // The model has two features with zero weight, so the sample adds nothing, and it carries no
  // scaling.
  const LDAClassifier classifier(LDAModel(c, Matrix(constants.size(), 2, 0.0), nullptr));
  EXPECT_EQ(classifier.classify(testdata::vectorOf({1, -1})), GetParam().expected);
}

constexpr double ldaNaN = std::numeric_limits<double>::quiet_NaN();

// A search that starts with the score of group 0 and moves on only for a greater one would be
// stuck on a NaN there, as nothing compares greater than NaN. The third case therefore expects
// group 2, whose −1 beats −2. With no number at all, group 0 remains the answer.
INSTANTIATE_TEST_SUITE_P(LDA, LDAClassifierPicks,
                         testing::Values(LdaPickCase{"Greatest", {0.1, 0.7, 0.3}, 1},
                                         LdaPickCase{"TieGoesToLowerGroup", {0.0, 1.0, 1.0}, 1},
                                         LdaPickCase{"NotANumberInGroupZeroNeverWins", {ldaNaN, -2.0, -1.0}, 2},
                                         LdaPickCase{"NoNumberAtAllGivesGroupZero", {ldaNaN, ldaNaN}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LDAClassifier, ScoresCoefficientsAndMatrices) {
  // Two groups in rows and three features in columns.
  const Matrix coefficients = test::matrixFromRows<Matrix>({{1, 0, 2}, {0, 1, -1}});
  const LDAClassifier classifier(LDAModel(testdata::vectorOf({0.5, -1}), coefficients, nullptr));

  // (1, 2, 3): 1 + 6 + 0.5 = 7.5 and 2 - 3 - 1 = -2.
  const Vector scores = classifier.getScores(testdata::vectorOf({1, 2, 3}));
  EXPECT_EQ(scores[0], 7.5);
  EXPECT_EQ(scores[1], -2.0);
  // The classifier hands the coefficients out transposed, one row per feature and one column per
  // group.
  test::expectMatrixNear(classifier.getCoefficients(), test::matrixFromRows<Matrix>({{1, 0}, {0, 1}, {2, -1}}));

  // The first sample scores 7.5 against −2 and goes to group 0. The second, (0, 5, 0), scores 0.5
  // against 5 − 1 = 4 and goes to group 1.
  EXPECT_EQ(classifier.classify(testdata::columnsOf({{1, 2, 3}, {0, 5, 0}})), (std::vector<std::uint64_t>{0, 1}));
  // No samples is valid input as long as the three features match; it gives an empty result and no
  // exception.
  EXPECT_TRUE(classifier.classify(SampleMatrix(3, 0)).empty());
  EXPECT_THAT([&] { classifier.classify(testdata::vectorOf({1, 2})); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Number of features does not match the model")));
}

// Blocks of 256 columns: 600 samples end in a partial block.
TEST(LDAClassifier, SamplesTogetherScoreExactlyAsEachAlone) {
  // Three groups of 200 make 600 columns, split into 256 + 256 + 88.
  const testdata::LabelledSamples blobs = testdata::gaussianBlobs({{0, 0, 0}, {2, 1, -1}, {1, 2, 1}}, 200, 1.5, 5);
  auto unitVariance = std::make_shared<scaling::UnitVarianceScaling>();
  unitVariance->fit(blobs.samples);
  LDATrainer trainer;
  trainer.train(blobs.samples, blobs.groups, testdata::constantPriors(600), unitVariance);
  const auto classifier = std::dynamic_pointer_cast<LDAClassifier>(trainer.getClassifier());
  ASSERT_NE(classifier, nullptr);

  // Scores have one row per group and one column per sample.
  const Matrix scores = classifier->getScores(blobs.samples);
  const std::vector<std::uint64_t> groups = classifier->classify(blobs.samples);
  ASSERT_EQ(scores.size1(), 3u);
  ASSERT_EQ(scores.size2(), 600u);
  ASSERT_EQ(groups.size(), 600u);
  std::size_t wrong = 0;
  for (std::size_t j = 0; j < 600; ++j) {
    const Vector sample = testdata::column(blobs.samples, j);
    const Vector alone = classifier->getScores(sample);
    // Exact equality, without a tolerance: scoring in blocks and scoring alone must round alike,
    // so a change to the order of the sums in just one of them can break this. The assertion ends
    // the test at the first difference instead of reporting up to 1800.
    for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(scores(k, j), alone[k]) << "sample " << j << ", group " << k;
    ASSERT_EQ(groups[j], classifier->classify(sample)) << "sample " << j;
    // Choosing from a column of the score matrix must follow the same rule as classify.
    ASSERT_EQ(LDAClassifier::bestGroup(scores, j), groups[j]);
    if (groups[j] != blobs.groups[j]) ++wrong;
  }
  // Guessing among three equal groups would misplace about 400 of the 600, so fewer than 200 shows
  // that the scores really separate them.
  EXPECT_LT(wrong, 200u) << "the blobs overlap, but most samples find their group";

  // The model has three features. The check must also apply to a matrix of samples, here one wider
  // than a single block.
  EXPECT_THAT([&] { classifier->getScores(SampleMatrix(2, 300)); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Number of features does not match the model")));
}

// Zero coefficients: every sample scores the constants, in every block.
TEST(LDAClassifier, SamplesTogetherFollowTheTieAndNotANumberRules) {
  // Repeats the special picks of the single-sample test for the path that takes many samples.
  for (const LdaPickCase& pick : {LdaPickCase{"TieGoesToLowerGroup", {0.0, 1.0, 1.0}, 1},
                                  LdaPickCase{"NotANumberInGroupZeroNeverWins", {ldaNaN, -2.0, -1.0}, 2},
                                  LdaPickCase{"NoNumberAtAllGivesGroupZero", {ldaNaN, ldaNaN}, 0}}) {
    Vector c(pick.constants.size());
    std::copy(pick.constants.begin(), pick.constants.end(), c.begin());
    const LDAClassifier classifier(LDAModel(c, Matrix(pick.constants.size(), 2, 0.0), nullptr));
    // 300 columns fill one block of 256 and leave 44 for a second, so a rule followed only in the
    // first block would show up.
    EXPECT_EQ(classifier.classify(SampleMatrix(2, 300, 1.0)), std::vector<std::uint64_t>(300, pick.expected))
        << pick.name;
  }
}

}  // namespace
}  // namespace tavri::math::classification
