/*
 * Searches a ten-bin mean spectrum for peaks and compares the bounds found with hand-worked ones.
 * The fixture stores two equal spots, so their mean equals either spot and the expected tops can
 * be read straight from the input. The parameterised cases call the static search directly and
 * store nothing. The other fixture tests go through run(), which searches, stores the result as an
 * m/z range and reports through the callback. Each test gets its own directory and storage, so
 * counts of stored ranges start at zero.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolPeakAlignment.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/tools/ToolTestSupport.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using testing::ElementsAre;

using Bounds = std::vector<std::pair<double, double>>;

// Keeps the order of the pairs, because the order of the intervals decides which maximum is
// reached first. A pair such as {102, 102} becomes an interval of a single point.
MzRange::Range toRange(const Bounds& bounds) {
  MzRange::Range range;
  for (const auto& [lower, upper] : bounds) range.emplace_back(lower, upper);
  return range;
}

// Plain pairs compare bound by bound, and gtest can print them when a comparison fails. The order
// of the intervals is kept, so it is checked as well.
Bounds toBounds(const MzRange::Range& range) {
  Bounds bounds;
  for (const auto& interval : range) bounds.emplace_back(interval.lower(), interval.upper());
  return bounds;
}

// The mean spectrum over the axis 100 … 109 (two equal spots):
//   bin    0  1  2  3  4  5  6  7  8  9
//   value  0  1  3  5  5  5  2  1  4  0
// a plateau at bins 3 to 5 and a single-bin peak at bin 8.
class ToolPeakAlignmentTest : public testing::Test {
protected:
  // Builds the tool over the root region without a normalisation. The interval list, the peak mode
  // and the name are what the tests vary.
  ToolPeakAlignment tool(const Bounds& intervals, std::int32_t peakMode, const std::string& name = "Aligned") {
    return ToolPeakAlignment(storage_, storage_->getSpectraGroups(), nullptr, storage_->getRootRegion(),
                             toRange(intervals), name, peakMode, 0);
  }

  // Must stay above storage_, whose initialiser asks it for a file path. Members are destroyed in
  // reverse order, so the storage pointer is released before the directory object.
  test::TempDir dir_;
  std::shared_ptr<IStorage> storage_ =
      test::buildProject(dir_.file("peaks.tvl"), {100, 101, 102, 103, 104, 105, 106, 107, 108, 109},
                         {{0, 1, 3, 5, 5, 5, 2, 1, 4, 0}, {0, 1, 3, 5, 5, 5, 2, 1, 4, 0}});
};

// One search and its outcome. The label becomes part of the test name, so it must be unique and
// hold only letters, digits and underscores.
struct ToolPeakAlignmentCase {
  const char* label;
  Bounds intervals;
  std::int32_t peakMode;
  // In the order in which the search returns them. An empty list means that nothing is found.
  Bounds expected;
};

class ToolPeakAlignmentSearch : public ToolPeakAlignmentTest,
                                public testing::WithParamInterface<ToolPeakAlignmentCase> {};

// The search reads the stored spectra but needs no tool object, so a failure here points at the
// climbing and not at the storing.
TEST_P(ToolPeakAlignmentSearch, ClimbsToTheExpectedMaxima) {
  NoCallback callback;
  const auto found =
      ToolPeakAlignment::findPeakPositions(storage_->getSpectraGroups(), nullptr, storage_->getRootRegion(),
                                           toRange(GetParam().intervals), GetParam().peakMode, 0, callback);
  EXPECT_EQ(toBounds(found), GetParam().expected);
}

// In wideInterval, bin 2 climbs to 105, bins 3 to 7 all end at 103, and bins 8 and 9 end at 108.
// Each top is listed once, where it was first reached, which gives 105, 103, 108.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolPeakAlignmentSearch,
    testing::Values(
        // The left flank climbs over the plateau to its right end.
        ToolPeakAlignmentCase{"leftFlank", {{102, 102}}, 0, {{105, 105}}},
        // The right flank and the plateau itself stop at its left end.
        ToolPeakAlignmentCase{"rightFlank", {{106, 106}}, 0, {{103, 103}}},
        ToolPeakAlignmentCase{"plateau", {{104, 104}}, 0, {{103, 103}}},
        // Bins 8 and 9 reach the same single top: one interval.
        ToolPeakAlignmentCase{"twoIntervalsOnePeak", {{108, 108}, {109, 109}}, 0, {{108, 108}}},
        // The order in which maxima are first reached, not m/z order.
        ToolPeakAlignmentCase{"firstReachedOrder", {{108.5, 109.5}, {101.5, 102.5}}, 0, {{108, 108}, {105, 105}}},
        // From bin 7 the left climb reaches bin 3 (5 beats the 4 of bin 8 to the right).
        ToolPeakAlignmentCase{"wideInterval", {{102, 109}}, 0, {{105, 105}, {103, 103}, {108, 108}}},
        // Whole peaks: from the top down while strictly falling; the valley from bin 3 reaches bin 0.
        ToolPeakAlignmentCase{"fullPeaks", {{102, 109}}, 1, {{105, 107}, {100, 103}, {107, 109}}},
        ToolPeakAlignmentCase{"otherPeakMode", {{102, 109}}, 2, {}},
        ToolPeakAlignmentCase{"outsideTheAxis", {{200, 300}}, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolPeakAlignmentTest, StoresTheFoundIntervalsUnderItsName) {
  auto aligned = tool({{102, 102}, {106, 107}}, 0);
  MetaInformation info;
  info.setValue("Tool/Name", "Peak alignment");
  // Set before the run, because the stored range is expected to carry this value.
  aligned.setMetaInformation(info);
  RecordingCallback callback;
  ASSERT_TRUE(aligned.run(callback));
  EXPECT_EQ(callback.finished_, 1);
  // The status texts are compared as a complete, ordered list, so an added or renamed status has
  // to be entered here too.
  EXPECT_THAT(callback.statuses_, ElementsAre("Calculating alignment", "Storing result"));
  ASSERT_EQ(aligned.getCreatedObjects().size(), 1U);
  const auto range = std::dynamic_pointer_cast<MzRange>(aligned.getCreatedObjects()[0]);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->getName().toString(), "Aligned");
  EXPECT_EQ(range->getMetaValue("Tool/Name"), "Peak alignment");
  // Bin 2 climbs to 105. Bins 6 and 7 both climb to 103, which appears only once.
  EXPECT_EQ(toBounds(range->getIntervals()), (Bounds{{105, 105}, {103, 103}}));
  EXPECT_EQ(storage_->getMzRanges().size(), 1U);
}

// Three ways to an empty result: a peak mode that yields no intervals, an interval beyond the
// axis, and no intervals at all.
TEST_F(ToolPeakAlignmentTest, NothingFoundIsAnErrorAndStoresNothing) {
  for (const auto& [intervals, peakMode] :
       std::vector<std::pair<Bounds, std::int32_t>>{{{{102, 109}}, 2}, {{{200, 300}}, 0}, {{}, 0}}) {
    auto aligned = tool(intervals, peakMode);
    RecordingCallback callback;
    EXPECT_FALSE(aligned.run(callback));
    EXPECT_THAT(callback.errors_, ElementsAre("Result is empty"));
    EXPECT_EQ(callback.finished_, 0);
    EXPECT_TRUE(aligned.getCreatedObjects().empty());
  }
  // The three runs share one storage, so a single check after the loop covers them all.
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

TEST_F(ToolPeakAlignmentTest, AMeanSpectrumThatCannotBeHadIsReportedFirst) {
  test::dropMeanSpectraWhenStored(*storage_);
  auto aligned = tool({{102, 102}}, 0);
  RecordingCallback callback;
  EXPECT_FALSE(aligned.run(callback));
  // The missing spectrum does not end the run by itself. The search then yields nothing, and the
  // general error follows the specific one.
  EXPECT_THAT(callback.errors_,
              ElementsAre("Mean spectrum for region Regions cannot be calculated", "Result is empty"));
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

TEST_F(ToolPeakAlignmentTest, CancelledRunStoresNothing) {
  auto aligned = tool({{102, 102}}, 0);
  // Answers the first cancel query with true. The empty error list below tells a cancelled run
  // from a failed one, since both return false.
  RecordingCallback callback([](int) { return true; });
  EXPECT_FALSE(aligned.run(callback));
  EXPECT_TRUE(callback.errors_.empty());
  EXPECT_TRUE(aligned.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

TEST_F(ToolPeakAlignmentTest, ABlankNameFailsWhenStoring) {
  auto aligned = tool({{102, 102}}, 0, " ");
  NoCallback callback;
  // The name " " fails a check for emptiness, and the failure leaves run() as an exception instead
  // of going to the callback as an error.
  EXPECT_THAT([&] { aligned.run(callback); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name (!name_.empty())")));
  EXPECT_TRUE(storage_->getMzRanges().empty());
}

// Spectrum mode and normalisation choose the spectrum: spots (0 6 5 0 0) and (0 0 5 6 0).
TEST(ToolPeakAlignmentSpectrum, ModeAndNormalizationChooseTheSpectrum) {
  test::TempDir dir;
  const auto storage = test::buildProject(dir.file("modes.tvl"), {100, 101, 102, 103, 104},
                                          {{0, 6, 5, 0, 0}, {0, 0, 5, 6, 0}});
  // Spot 1 divided by 100: the mean (0 3 2.525 0.03 0) peaks at bin 1.
  const auto normalization = storage->addNormalization(ObjectName("Weak second"), {1.0, 100.0}, 1.0);
  // A way to choose the spectrum, with the m/z of the top that the climb from 101 must reach in
  // it.
  struct Choice {
    std::shared_ptr<Normalization> normalization;
    std::int32_t spectrumMode;
    double top;
  };
  // The mean (0 3 5 3 0) peaks at bin 2; the skyline (0 6 5 6 0) stays at bin 1.
  for (const auto& choice : {Choice{nullptr, 0, 102}, Choice{nullptr, 1, 101}, Choice{normalization, 0, 101}}) {
    NoCallback callback;
    // The start is the same for all choices, so only the spectrum decides. In the plain mean bin 1
    // holds 3 and its neighbour 5, so the climb moves on to 102. In the skyline 6 stands against
    // 5, and in the normalised mean 3 against 2.525, so it stays at 101.
    const auto found = ToolPeakAlignment::findPeakPositions(storage->getSpectraGroups(), choice.normalization,
                                                            storage->getRootRegion(), toRange({{101, 101}}), 0,
                                                            choice.spectrumMode, callback);
    EXPECT_EQ(toBounds(found), (Bounds{{choice.top, choice.top}})) << choice.spectrumMode;
  }
}

}  // namespace
}  // namespace tavri::ms::tools
