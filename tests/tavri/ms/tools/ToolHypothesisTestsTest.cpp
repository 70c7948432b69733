/*
 * Runs the hypothesis test tool with a t-test on a small project and checks what it stores and how
 * it stops. The fixture builds the project and its regions first, then its factory method hands
 * both to a new tool, so a test that changes the groups must do so before calling the factory.
 * Parameterized cases compare p-values for three data sources, and the remaining tests cover the
 * stored axis, refusals, cancelling and exceptions. Failures come back in two ways: as a false
 * return with a message in the callback, or as an exception that leaves run.
 */
#include <boost/numeric/interval.hpp>
#include <boost/signals2/connection.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/math/tests/TTest.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolHypothesisTests.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/tools/ToolTestSupport.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using pipeline::IntervalProcessingMode;
using pipeline::SmoothingStrength;
using testing::ElementsAre;

// Order, duplicates and overlaps are kept, because the tests match results to intervals by index.
// An empty list gives an empty range, which the refusal test needs.
MzRange::Range toolHypothesisRange(const std::vector<std::pair<double, double>>& bounds) {
  MzRange::Range range;
  for (const auto& [lower, upper] : bounds) range.emplace_back(lower, upper);
  return range;
}

// Two halves of eight spots on the axis 100 … 105 that differ in bin 1 and hardly in bin 4;
// bin 2 varies a little. Group A: regions A1 (spots 0, 1) and A2 (2, 3); group B: B1 (4, 5)
// and B2 (6, 7).
class ToolHypothesisTestsTest : public testing::Test {
protected:
  // The default member initializer has already built storage_ when this body runs, so the regions
  // can be added to its root right away.
  ToolHypothesisTestsTest() {
    const auto root = storage_->getRootRegion();
    // The outer list holds the two groups to compare and each inner list holds the regions of one
    // group. Spot data therefore gives four observations per group, but region means or skylines
    // only two.
    groups_ = {{storage_->addRegion(*root, ObjectName("A1"), {0, 1}), storage_->addRegion(*root, ObjectName("A2"), {2, 3})},
               {storage_->addRegion(*root, ObjectName("B1"), {4, 5}), storage_->addRegion(*root, ObjectName("B2"), {6, 7})}};
  }

  // Fixes what the tests do not vary: no normalization, no smoothing and a t-test. The current
  // groups_ are passed at construction.
  ToolHypothesisTests tool(const MzRange::Range& intervals, std::int32_t dataSource,
                           IntervalProcessingMode mode = IntervalProcessingMode::MAXIMUM,
                           const std::string& name = "Test") {
    return ToolHypothesisTests(storage_, storage_->getSpectraGroups(), nullptr, groups_, intervals, name,
                               std::make_shared<math::tests::TTest>(), dataSource, mode, SmoothingStrength::NONE);
  }

  // Must be declared before storage_, whose initializer asks it for a file path. Members are
  // destroyed in reverse order, so the fixture also lets go of the storage before the directory.
  test::TempDir dir_;
  // One row per spot and one column per bin: spot 0 holds 10 in bin 1, at position 101. The
  // expected p-values below are worked out from these numbers, so changing one means recomputing
  // them.
  std::shared_ptr<IStorage> storage_ = test::buildProject(dir_.file("halves.tvl"), {100, 101, 102, 103, 104, 105},
                                                          {{1, 10, 2, 1, 5, 1},
                                                           {1, 12, 0, 1, 7, 1},
                                                           {1, 11, 4, 1, 6, 1},
                                                           {1, 15, 1, 1, 4, 1},
                                                           {1, 20, 0, 1, 6, 1},
                                                           {1, 18, 2, 1, 5, 1},
                                                           {1, 25, 1, 1, 7, 1},
                                                           {1, 21, 3, 1, 5, 1}});
  ToolHypothesisTests::Groups groups_;
};

// One run of the tool with its expected p-values, one per interval and in the same order. The
// dataSource values used are 0 for single spots, 1 for region means and 2 for region skylines.
struct ToolHypothesisTestsCase {
  const char* label;
  std::int32_t dataSource;
  IntervalProcessingMode mode;
  std::vector<std::pair<double, double>> intervals;
  std::vector<double> pValues;
};

// Joins the fixture with the parameter interface, so that a case can use both tool() and
// GetParam().
class ToolHypothesisTestsAgainstScipy : public ToolHypothesisTestsTest,
                                        public testing::WithParamInterface<ToolHypothesisTestsCase> {};

// The p-values are scipy.stats.ttest_ind (pooled variance) of the observations named in each case.
TEST_P(ToolHypothesisTestsAgainstScipy, StoresTheUncorrectedPValues) {
  const auto& param = GetParam();
  auto tested = tool(toolHypothesisRange(param.intervals), param.dataSource, param.mode);
  RecordingCallback callback;
  ASSERT_TRUE(tested.run(callback));
  ASSERT_TRUE(tested.getResult());
  // The qualified call reads the values through the base class, even if the result's own class
  // overrides getValues. These are the values compared with the plain t-test results.
  const std::vector<double> stored = tested.getResult()->ThresholdMzRange::getValues();
  ASSERT_EQ(stored.size(), param.pValues.size());
  for (std::size_t k = 0; k < stored.size(); ++k) {
    // The tolerance is relative: for 0.00263 it is about 2.6e-9, while a fixed 1e-6 would be much
    // looser for small p-values.
    EXPECT_NEAR(stored[k], param.pValues[k], 1e-6 * param.pValues[k]) << k;
  }
}

// A skyline takes the highest value per bin: in bin 1, A1 gives max(10, 12) = 12 and A2 gives
// max(11, 15) = 15. In bin 4 both groups average 6.5, so the t statistic is 0 and the p-value
// exactly 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolHypothesisTestsAgainstScipy,
    testing::Values(
        // Spots: bin 1 (10 12 11 15) against (20 18 25 21), bin 4 (5 7 6 4) against (6 5 7 5);
        // the third interval lies on bin 1 as well.
        ToolHypothesisTestsCase{"spotsMaximum", 0, IntervalProcessingMode::MAXIMUM,
                                {{100.5, 101.5}, {103.5, 104.5}, {100.75, 101.25}},
                                {0.0026315296364946656, 0.7662600657593479, 0.0026315296364946656}},
        // The mean of bins 1 and 2: (6 6 7.5 8) against (10 10 13 12).
        ToolHypothesisTestsCase{"spotsMean", 0, IntervalProcessingMode::MEAN, {{100.5, 102.5}}, {0.002977465269256056}},
        // Region means: bin 1 (11 13) against (19 23), bin 4 (6 5) against (5.5 6).
        ToolHypothesisTestsCase{"meanSpectraMaximum", 1, IntervalProcessingMode::MAXIMUM,
                                {{100.5, 101.5}, {103.5, 104.5}}, {0.05654364695027353, 0.6984886554222364}},
        // Region means over bins 1 and 2: (6 7.75) against (10 12.5).
        ToolHypothesisTestsCase{"meanSpectraMean", 1, IntervalProcessingMode::MEAN, {{100.5, 102.5}},
                                {0.1031535514930072}},
        // Region skylines: bin 1 (12 15) against (20 25), bin 4 (7 6) against (6 7).
        ToolHypothesisTestsCase{"skylineMaximum", 2, IntervalProcessingMode::MAXIMUM,
                                {{100.5, 101.5}, {103.5, 104.5}}, {0.0908627099030103, 1.0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolHypothesisTestsTest, StoresTheResultOnTheIntervalCentres) {
  auto tested = tool(toolHypothesisRange({{100.5, 101.5}, {103.5, 104.5}, {100.75, 101.25}}), 1);
  MetaInformation info;
  info.setValue("Tool/Name", "Hypothesis tests");
  // Has to precede run, as the value is expected on the stored result.
  tested.setMetaInformation(info);
  RecordingCallback callback;
  ASSERT_TRUE(tested.run(callback));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_THAT(callback.statuses_, ElementsAre("Loading spectra for groups", "Testing"));
  const auto result = tested.getResult();
  ASSERT_TRUE(result);
  EXPECT_THAT(tested.getCreatedObjects(), ElementsAre(result));
  EXPECT_EQ(result->getName().toString(), "Test");
  EXPECT_EQ(result->getMetaValue("Tool/Name"), "Hypothesis tests");
  EXPECT_EQ(result->getThreshold(), 0.05);
  EXPECT_EQ(result->getThresholdMode(), 0);
  const auto axis = result->getSamplePositions();
  ASSERT_TRUE(axis);
  EXPECT_EQ(axis->getName().toString(), "SamplePositions of Test");
  std::vector<double> centres;
  axis->getPositions(centres);
  // Centres follow the order of the intervals, unsorted and with the repeat kept: (100.5 + 101.5)
  // / 2 = 101, then 104, then 101 again from the narrower interval.
  EXPECT_THAT(centres, ElementsAre(101.0, 104.0, 101.0));
  // The missing mean spectra were computed and stored.
  for (const auto& group : groups_) {
    // The null argument asks for the mean without normalization, matching the null normalization
    // the tool was given.
    for (const auto& region : group) EXPECT_TRUE(region->hasMeanSpectrum(nullptr)) << region->getName().toString();
  }
}

TEST_F(ToolHypothesisTestsTest, LoadingErrorsStoreNothing) {
  struct Refusal {
    std::int32_t dataSource;
    std::vector<std::pair<double, double>> intervals;
    const char* error;
  };
  int added = 0;
  // Counts what is added to the storage except mean spectra, which a run on region means may store
  // before it fails.
  storage_->objectAdded.connect([&added](const std::string&, const std::string& type) {
    if (type != "MeanSpectrum") ++added;
  });
  // The axis ends at 105, so 200 to 300 holds no bin. Two cases pair it with a good interval to
  // show that one interval without data refuses the whole run.
  for (const auto& refusal : {Refusal{1, {{100.5, 101.5}, {200, 300}}, "No data for some of the intervals"},
                              Refusal{2, {{200, 300}}, "No data for some of the intervals"},
                              Refusal{0, {{100.5, 101.5}, {200, 300}}, "No data for some of the intervals"},
                              Refusal{0, {}, "Empty MzRange"}}) {
    auto tested = tool(toolHypothesisRange(refusal.intervals), refusal.dataSource);
    RecordingCallback callback;
    EXPECT_FALSE(tested.run(callback));
    EXPECT_THAT(callback.errors_, ElementsAre(refusal.error)) << refusal.dataSource;
    EXPECT_EQ(callback.finished_, 0);
    EXPECT_TRUE(tested.getCreatedObjects().empty());
  }
  EXPECT_EQ(added, 0);
}

TEST_F(ToolHypothesisTestsTest, AMeanSpectrumThatCannotBeHadStoresNothing) {
  test::dropMeanSpectraWhenStored(*storage_);
  auto tested = tool(toolHypothesisRange({{100.5, 101.5}}), 1);
  RecordingCallback callback;
  EXPECT_FALSE(tested.run(callback));
  // Exactly one message, for the first region of the first group: the run ends there and does not
  // go on to report the other regions.
  EXPECT_THAT(callback.errors_, ElementsAre("Mean spectrum for region A1 cannot be calculated"));
  EXPECT_TRUE(tested.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

TEST_F(ToolHypothesisTestsTest, ARefusalOfTheTestLeavesTheRunAndStoresNothing) {
  // A third group, made of A1 again, breaks the t-test's demand for exactly two groups. The
  // exception passes through run to the caller and is not turned into a callback error.
  groups_.push_back({groups_[0][0]});
  auto tested = tool(toolHypothesisRange({{100.5, 101.5}}), 1);
  NoCallback callback;
  EXPECT_THAT([&] { tested.run(callback); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("Number of groups must be 2")));
  EXPECT_TRUE(tested.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

TEST_F(ToolHypothesisTestsTest, CancelledRunStoresNothing) {
  // Covers stopping both while using single spots and while using region means.
  for (const std::int32_t dataSource : {0, 1}) {
    auto tested = tool(toolHypothesisRange({{100.5, 101.5}}), dataSource);
    RecordingCallback callback([](int) { return true; });
    EXPECT_FALSE(tested.run(callback));
    // An empty error list is what tells a cancelled run from a failed one, since run returns false
    // for both.
    EXPECT_TRUE(callback.errors_.empty());
    EXPECT_TRUE(tested.getCreatedObjects().empty());
  }
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

TEST_F(ToolHypothesisTestsTest, ABlankNameFailsBeforeAnythingIsStored) {
  int added = 0;
  storage_->objectAdded.connect([&added](const std::string&, const std::string& type) {
    if (type != "MeanSpectrum") ++added;
  });
  // The name is a single space, which the run rejects with an exception. The count of 0 shows that
  // no other object, such as an axis for the result, was announced before that.
  auto tested = tool(toolHypothesisRange({{100.5, 101.5}}), 1, IntervalProcessingMode::MAXIMUM, " ");
  NoCallback callback;
  EXPECT_THAT([&] { tested.run(callback); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name (!name_.empty())")));
  EXPECT_EQ(added, 0);
}

}  // namespace
}  // namespace tavri::ms::tools
