/*
 * Tests how samples are split into training and test parts, how indices are drawn, and how a
 * trainer is scored over the splits. The samples carry their own index as a feature, so a helper
 * can read back which ones landed in each part and check groups and priors against them. A
 * partition starts before its first split, and each successful next() moves it to another one,
 * which the getters then describe. Random splits are made repeatable by a fixed seed that lasts as
 * long as its guard object. The scoring tests use a constant classifier whose accuracy can be
 * counted by hand, and finish with a real trainer on well separated groups.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>

#include "ClassificationTestData.h"
#include "tavri/math/classification/CrossValidationStratifiedPartition.h"
#include "tavri/math/classification/KFoldPartition.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/LeaveOneOutPartition.h"
#include "tavri/math/classification/RandomPercentPartition.h"
#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/crossValidate.h"
#include "tavri/math/classification/drawIndex.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tests/support/RecordingCallback.h"

namespace tavri::math::classification {
namespace {

using testdata::Vector;

// n samples whose feature 0 is their index (feature 1 is 100 + index), group index % 3 and
// prior index / 10, so that every column of a split can be traced back.
struct CrossValidationData {
  SampleMatrix samples;
  std::vector<std::uint64_t> groups;
  Vector priors;

  // Zero samples are allowed: the matrix is then 2 × 0 and the groups and priors are empty, which
  // the test without samples relies on.
  explicit CrossValidationData(std::size_t n) : samples(2, n), priors(n) {
    for (std::size_t j = 0; j < n; ++j) {
      samples(0, j) = static_cast<double>(j);
      samples(1, j) = 100.0 + static_cast<double>(j);
      groups.push_back(j % 3);
      priors[j] = static_cast<double>(j) / 10.0;
    }
  }
};

// Recovers the original indices from feature 0. The cast back is exact because the indices are
// small whole numbers and the partitions are expected to copy the columns unscaled.
std::vector<std::size_t> crossValidationIndices(const SampleMatrix& part) {
  std::vector<std::size_t> indices;
  for (std::size_t j = 0; j < part.size2(); ++j) indices.push_back(static_cast<std::size_t>(part(0, j)));
  return indices;
}

// Checks that the current split is consistent with the data and returns its test indices:
// training = every other index ascending, groups and priors following their columns.
std::vector<std::size_t> checkedSplit(const CrossValidationPartition& partition, const CrossValidationData& data) {
  const std::vector<std::size_t> test = crossValidationIndices(partition.getTestData());
  const std::vector<std::size_t> training = crossValidationIndices(partition.getTrainingData());
  std::vector<std::size_t> expectedTraining;
  for (std::size_t i = 0; i < data.samples.size2(); ++i) {
    // Walking the indices upwards makes the expected list ascending, so the comparison below
    // checks the order of the training columns as well as their choice.
    if (std::find(test.begin(), test.end(), i) == test.end()) expectedTraining.push_back(i);
  }
  EXPECT_EQ(training, expectedTraining);
  // A set drops duplicates, so it is smaller than the list if an index occurs twice within this
  // split. Repeats across different splits are not caught here.
  EXPECT_EQ(std::set<std::size_t>(test.begin(), test.end()).size(), test.size()) << "a sample tested twice";
  for (std::size_t j = 0; j < training.size(); ++j) {
    // The training part was identified by feature 0 alone; feature 1 shows that the rest of the
    // column moved with it.
    EXPECT_EQ(partition.getTrainingData()(1, j), 100.0 + static_cast<double>(training[j]));
    EXPECT_EQ(partition.getTrainingGroups()[j], data.groups[training[j]]);
    EXPECT_EQ(partition.getTrainingPriors()[j], data.priors[training[j]]);
  }
  EXPECT_EQ(partition.getTrainingGroups().size(), training.size());
  EXPECT_EQ(partition.getTrainingPriors().size(), training.size());
  EXPECT_EQ(partition.getTestGroups().size(), test.size());
  for (std::size_t j = 0; j < test.size(); ++j) EXPECT_EQ(partition.getTestGroups()[j], data.groups[test[j]]);
  return test;
}

// Runs the partition to its end; returns the test indices of every split.
std::vector<std::vector<std::size_t>> allSplits(CrossValidationPartition& partition, const CrossValidationData& data) {
  std::vector<std::vector<std::size_t>> splits;
  // The first split exists only after the first next(), so the getters are read inside the loop.
  while (partition.next()) {
    splits.push_back(checkedSplit(partition, data));
    // The split is pushed first, so the size counts from 1: the fold index is expected to be 0
    // before the first next(), 1 during the first split and the fold count during the last.
    EXPECT_EQ(partition.getFoldIndex(), splits.size());
  }
  // When next() returns false the partition must not clear or advance its data. A partition
  // without any split has nothing to compare, and back() on an empty vector would be undefined.
  if (!splits.empty()) {
    EXPECT_EQ(crossValidationIndices(partition.getTestData()), splits.back()) << "the last split stays";
  }
  // Asking again after the end must still give false and not start another round.
  EXPECT_FALSE(partition.next());
  return splits;
}

// The fold size is 10 / 3 rounded down to 3, so three folds test 9 samples and the tenth stays in
// training throughout. Each training part therefore has 10 − 3 = 7 samples.
TEST(KFoldPartition, TenSamplesInThreeDisjointFoldsOfThree) {
  const CrossValidationData data(10);
  KFoldPartition partition(3, data.samples, data.groups, data.priors);
  EXPECT_EQ(partition.getFoldCount(), 3u);
  EXPECT_EQ(partition.getFoldIndex(), 0u);
  std::set<std::size_t> tested;
  for (const auto& test : allSplits(partition, data)) {
    EXPECT_EQ(test.size(), 3u);
    tested.insert(test.begin(), test.end());
  }
  EXPECT_EQ(tested.size(), 9u) << "the folds are disjoint and one sample is never tested";
  // The partition still holds its last split here, because allSplits ran it to the end.
  EXPECT_EQ(partition.getTrainingData().size2(), 7u);
}

// 25 percent of 10 samples is 2.5, cut to a test size of 2, which needs 10 / 2 = 5 repetitions.
// Unlike the folds of the k-fold test, the repetitions are not required to be disjoint here.
TEST(RandomPercentPartition, RepeatsUntilTheTestSizeCoversEverySampleOnce) {
  const CrossValidationData data(10);
  RandomPercentPartition quarter(25, data.samples, data.groups, data.priors);
  EXPECT_EQ(quarter.getFoldCount(), 5u);
  const auto splits = allSplits(quarter, data);
  EXPECT_EQ(splits.size(), 5u);
  for (const auto& test : splits) EXPECT_EQ(test.size(), 2u);

  // Test size 3: ceil(10 / 3) = 4 repetitions.
  EXPECT_EQ(RandomPercentPartition(30, data.samples, data.groups, data.priors).getFoldCount(), 4u);
  // More than 100 percent is limited to all 10 samples, so one repetition is enough and it leaves
  // nothing for training.
  RandomPercentPartition everything(150, data.samples, data.groups, data.priors);
  EXPECT_EQ(everything.getFoldCount(), 1u);
  ASSERT_TRUE(everything.next());
  EXPECT_EQ(everything.getTestData().size2(), 10u);
}

// No seed is fixed, yet the exact order is expected, so this partition may not depend on random
// draws.
TEST(LeaveOneOutPartition, TestsEverySampleAloneInOrder) {
  const CrossValidationData data(4);
  LeaveOneOutPartition partition(data.samples, data.groups, data.priors);
  EXPECT_EQ(partition.getFoldCount(), 4u);
  EXPECT_EQ(allSplits(partition, data),
            (std::vector<std::vector<std::size_t>>{{0}, {1}, {2}, {3}}));
  EXPECT_EQ(partition.getTrainingData().size2(), 3u);
}

TEST(CrossValidationStratifiedPartition, SevenStrataInThreeFoldsOfTwoWholeStrata) {
  // 14 samples, stratum = index % 7: every stratum holds samples s and s + 7.
  const CrossValidationData data(14);
  // Groups run modulo 3 and strata modulo 7, so a split made by group instead of by stratum would
  // fail the checks below.
  std::vector<std::uint64_t> strata;
  for (std::uint64_t i = 0; i < 14; ++i) strata.push_back(i % 7);
  // Seven strata in three folds give 7 / 3 = 2 whole strata per fold. With two samples in each
  // stratum a test part has 4 samples, and 7 − 3 · 2 = 1 stratum is left over.
  CrossValidationStratifiedPartition partition(3, data.samples, data.groups, data.priors, strata);
  EXPECT_EQ(partition.getFoldCount(), 3u);
  std::set<std::uint64_t> testedStrata;
  for (const auto& test : allSplits(partition, data)) {
    // The loop below reads four entries, so a wrong size has to end the test here.
    ASSERT_EQ(test.size(), 4u);
    // Each stratum's samples come together, ascending.
    for (std::size_t s = 0; s < 4; s += 2) {
      // Entries are taken in pairs: a stratum s contributes s and then s + 7, for example 2 and 9.
      EXPECT_EQ(test[s + 1], test[s] + 7);
      // insert() reports false for a value already in the set, and since the set outlives the loop
      // this also catches a stratum repeated in a later fold.
      EXPECT_TRUE(testedStrata.insert(strata[test[s]]).second) << "stratum tested twice";
    }
  }
  EXPECT_EQ(testedStrata.size(), 6u) << "one stratum is never tested";
}

// Holds the construction as a function, so that the exception is raised inside the test's matcher
// and not while the table of cases is being built.
struct PartitionFailureCase {
  const char* name;
  std::function<void(const CrossValidationData&)> build;
  const char* message;
};

class CrossValidationPartitionFailures : public testing::TestWithParam<PartitionFailureCase> {};

// The constructor itself must refuse, since next() is not called. With 10 samples, 5 percent comes
// to 0.5 and so to no whole test sample, which counts as too small.
TEST_P(CrossValidationPartitionFailures, RefuseWithTheMessage) {
  const CrossValidationData data(10);
  EXPECT_THAT([&] { GetParam().build(data); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(GetParam().message)));
}

// Ten entries with only seven distinct strata, which lets a fold count lie between the number of
// strata and the number of samples.
std::vector<std::uint64_t> sevenStrataOfTen() { return {0, 1, 2, 3, 4, 5, 6, 0, 1, 2}; }

INSTANTIATE_TEST_SUITE_P(
    CrossValidation, CrossValidationPartitionFailures,
    testing::Values(
        PartitionFailureCase{"KFoldMoreFoldsThanSamples",
                             [](const auto& d) { KFoldPartition(11, d.samples, d.groups, d.priors); },
                             "Too many folds."},
        PartitionFailureCase{"KFoldNoFolds", [](const auto& d) { KFoldPartition(0, d.samples, d.groups, d.priors); },
                             "Number of folds must be at least 1"},
        PartitionFailureCase{"PercentTooSmall",
                             [](const auto& d) { RandomPercentPartition(5, d.samples, d.groups, d.priors); },
                             "Cannot calculate cross validation: need more training samples"},
        PartitionFailureCase{"PercentNotANumber",
                             [](const auto& d) {
                               // NaN makes every ordering comparison false, so a check written
                               // only as "too small" would let it pass; it has to end in the same
                               // refusal.
                               RandomPercentPartition(std::numeric_limits<double>::quiet_NaN(), d.samples, d.groups,
                                                      d.priors);
                             },
                             "Cannot calculate cross validation: need more training samples"},
        PartitionFailureCase{"StratifiedMoreFoldsThanStrata",
                             [](const auto& d) {
                               // Eight folds would fit the 10 samples but not the 7 strata, so the
                               // limit must come from the strata.
                               CrossValidationStratifiedPartition(8, d.samples, d.groups, d.priors, sevenStrataOfTen());
                             },
                             "Too many folds."},
        PartitionFailureCase{"StratifiedNoFolds",
                             [](const auto& d) {
                               CrossValidationStratifiedPartition(0, d.samples, d.groups, d.priors, sevenStrataOfTen());
                             },
                             "Number of folds must be at least 1"},
        PartitionFailureCase{"StrataShort",
                             [](const auto& d) {
                               // Two strata would be enough for two folds; what is wrong is that
                               // 10 samples need 10 entries.
                               CrossValidationStratifiedPartition(2, d.samples, d.groups, d.priors, {0, 1});
                             },
                             "Size of strata does not match size of training"},
        PartitionFailureCase{"GroupsShort",
                             [](const auto& d) { LeaveOneOutPartition(d.samples, {0, 1}, d.priors); },
                             "Size of groups does not match size of training"},
        PartitionFailureCase{"PriorsShort",
                             [](const auto& d) { LeaveOneOutPartition(d.samples, d.groups, Vector(3, 0.5)); },
                             "Size of priors does not match size of training"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrossValidationRandomSeed, FixedSeedRepeatsTheDraws) {
  const CrossValidationData data(20);
  std::vector<std::uint64_t> strata;
  for (std::uint64_t i = 0; i < 20; ++i) strata.push_back(i % 10);
  // Builds and runs the three random partitions under one seed. The guard lives until the lambda
  // returns, so it covers the constructors as well as the draws in next(), and a braced list
  // evaluates its elements from left to right, which keeps the order of the runs the same in each
  // call.
  const auto draws = [&](std::uint32_t seed) {
    const RandomSeed::Fixed fixed(seed);
    EXPECT_EQ(RandomSeed::getFixed(), seed);
    KFoldPartition kFold(4, data.samples, data.groups, data.priors);
    RandomPercentPartition percent(20, data.samples, data.groups, data.priors);
    CrossValidationStratifiedPartition stratified(3, data.samples, data.groups, data.priors, strata);
    return std::vector<std::vector<std::vector<std::size_t>>>{allSplits(kFold, data), allSplits(percent, data),
                                                             allSplits(stratified, data)};
  };
  EXPECT_EQ(draws(42), draws(42));
  // A different seed has to change at least one split; otherwise the equality above would also
  // hold for partitions that ignore the seed.
  EXPECT_NE(draws(42), draws(43));
  EXPECT_EQ(RandomSeed::getFixed(), std::nullopt) << "the seed is released";
}

// A 32-bit draw has 4294967296 possible values. Reducing them modulo 3000000000 would make the
// indices below 1294967296 twice as likely as the others, so draws beyond the last complete bucket
// have to be thrown away and repeated.
TEST(CrossValidationDrawIndex, RejectsTheIncompleteLastBucket) {
  std::mt19937 generator(5);
  // Comparing two engines compares their whole state, so a copy taken beforehand reveals whether a
  // number was consumed.
  const std::mt19937 before = generator;
  EXPECT_EQ(drawIndex(generator, 1), 0u);
  EXPECT_TRUE(generator == before) << "a single index needs no draw";

  // 2^32 is one complete bucket: the draw itself.
  std::mt19937 copy = generator;
  // The count does not fit into 32 bits, hence the 64-bit operand of the shift. The copy has the
  // same state, so it yields the very number that drawIndex should return.
  EXPECT_EQ(drawIndex(generator, std::uint64_t{1} << 32), copy());

  // For 3e9 only draws below 3e9 form a complete bucket; find a state whose first draw is
  // above it, so the second draw (below it) must be the answer.
  std::uint32_t seed = 1;
  while (std::mt19937(seed)() < 3000000000u) ++seed;
  // Two engines with the same seed produce the same sequence: one is stepped by hand to find the
  // expected answer, the other is handed to drawIndex.
  std::mt19937 reference(seed);
  std::mt19937 drawn(seed);
  const std::uint32_t first = reference();
  std::uint32_t accepted = reference();
  while (accepted >= 3000000000u) accepted = reference();
  // Confirms that the chosen seed really exercises a rejection, without which the last check would
  // prove nothing about it.
  ASSERT_GE(first, 3000000000u);
  EXPECT_EQ(drawIndex(drawn, 3000000000u), accepted);
}

// Predicts group 0 for every sample and counts its trainings.
class CrossValidationZeroTrainer : public ITrainer {
public:
  // Takes its answer from the number of columns alone, so the accuracy depends only on which
  // samples were tested.
  class Classifier : public IClassifier {
  public:
    Classifier() : IClassifier(nullptr) {}
    std::vector<std::uint64_t> classify(const SampleMatrix& samples) const override {
      return std::vector<std::uint64_t>(samples.size2(), 0);
    }
    std::uint64_t classify(const Vector&) const override { return 0; }
  };

  // Returns a reference to a member, valid as long as the trainer lives. The groups, priors and
  // scaling are ignored; the classifier is replaced on each call, and the recorded size shows how
  // many samples each training was given.
  AbstractClassificationModel& train(const SampleMatrix& data, const std::vector<std::uint64_t>&, const Vector&,
                                     std::shared_ptr<scaling::IScaling>) override {
    trainingSizes.push_back(data.size2());
    classifier_ = std::make_shared<Classifier>();
    return model_;
  }

  std::vector<std::size_t> trainingSizes;

private:
  AbstractClassificationModel model_;
};

using tavri::test::RecordingCallback;

TEST(CrossValidate, AccuracyOverTheTestedSamplesOnly) {
  // Groups alternate 0, 1: the constant classifier is right for the even samples it tests.
  CrossValidationData data(10);
  // The groups are replaced before any partition is built, so both partitions below see the
  // alternating ones.
  for (std::size_t j = 0; j < 10; ++j) data.groups[j] = j % 2;
  // The guard has to cover both partitions: the twin is used up to learn which samples are tested,
  // and the second must draw the same folds for that count to apply.
  const RandomSeed::Fixed fixed(7);
  KFoldPartition twin(3, data.samples, data.groups, data.priors);
  std::size_t evenTested = 0;
  for (const auto& test : allSplits(twin, data)) {
    for (std::size_t i : test) evenTested += i % 2 == 0 ? 1 : 0;
  }

  KFoldPartition partition(3, data.samples, data.groups, data.priors);
  CrossValidationZeroTrainer trainer;
  RecordingCallback callback;
  const double accuracy = crossValidate(trainer, nullptr, partition, callback);
  // Three folds of three test 9 of the 10 samples, so the divisor is 9. If 5 of them were even,
  // the accuracy would be 5 / 9.
  EXPECT_EQ(accuracy, static_cast<double>(evenTested) / 9.0);
  EXPECT_EQ(trainer.trainingSizes, (std::vector<std::size_t>{7, 7, 7}));
  ASSERT_EQ(callback.progress_.size(), 3u);
  // Progress is a percentage reported after each fold: a third of 100 after the first of three and
  // 100 after the last.
  EXPECT_DOUBLE_EQ(callback.progress_[0], 100.0 / 3.0);
  EXPECT_DOUBLE_EQ(callback.progress_[2], 100.0);
  EXPECT_EQ(callback.finished_, 1);
}

// Six samples would mean six trainings. Stopping at the first report leaves exactly one, drops the
// partial accuracy in favour of 0, and must not report completion.
TEST(CrossValidate, CancelledAtTheFirstReportGivesZero) {
  const CrossValidationData data(6);
  LeaveOneOutPartition partition(data.samples, data.groups, data.priors);
  CrossValidationZeroTrainer trainer;
  RecordingCallback callback(RecordingCallback::atProgress(1));
  EXPECT_EQ(crossValidate(trainer, nullptr, partition, callback), 0.0);
  EXPECT_EQ(trainer.trainingSizes.size(), 1u);
  EXPECT_EQ(callback.finished_, 0);
}

TEST(CrossValidate, NoSamplesIsNoAccuracy) {
  const CrossValidationData data(0);
  // Building the partition on no samples must succeed, as it stands outside the matcher; the
  // refusal belongs to crossValidate, where the accuracy would otherwise be 0 / 0.
  LeaveOneOutPartition partition(data.samples, data.groups, data.priors);
  CrossValidationZeroTrainer trainer;
  RecordingCallback callback;
  EXPECT_THAT([&] { crossValidate(trainer, nullptr, partition, callback); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Cannot calculate cross validation: need more training samples")));
}

TEST(CrossValidate, LdaLeaveOneOutOnSeparableGroups) {
  // The centres lie √(8² + 3²) ≈ 8.5 apart at a spread of 1, so every left-out sample is expected
  // to be recognised and the accuracy to be exactly 1.
  const testdata::LabelledSamples blobs = testdata::gaussianBlobs({{0, 0}, {8, 3}}, 8, 1.0, 4);
  auto scaling = std::make_shared<scaling::UnitVarianceScaling>();
  // The scaling is fitted once on all 16 samples before the validation starts, and the same object
  // is then handed to crossValidate.
  scaling->fit(blobs.samples);
  LeaveOneOutPartition partition(blobs.samples, blobs.groups, testdata::constantPriors(16));
  LDATrainer trainer;
  RecordingCallback callback;
  EXPECT_EQ(crossValidate(trainer, scaling, partition, callback), 1.0);
  EXPECT_EQ(callback.progress_.size(), 16u);
}

}  // namespace
}  // namespace tavri::math::classification
