/*
 * Checks m/z intervals with closed bounds: their creation, comparison and normalization, and their
 * lookup on a mass axis. Normalizing changes a list in place: it widens intervals that are too
 * narrow, sorts them, and then merges or splits those that meet. The result is compared bit for
 * bit, so expected bounds have to be exact doubles. Classifying, filtering and finding bins share
 * one ascending axis of three values. Most checks are tables with one named case per row.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tavri/ms/MzIntervals.h"

namespace tavri::ms {
namespace {

using Interval = MzRange::Interval;
using Range = MzRange::Range;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The next double after a cut. With closed bounds, a right part starting at the cut itself would
// share that value with the left part.
double mzJustAbove(double value) { return std::nextafter(value, std::numeric_limits<double>::infinity()); }

// Seventeen significant digits keep doubles apart that differ only in their last bit, which is how
// two unequal lists may differ here. The buffer is large enough: a double takes at most 24
// characters in this format, so an entry needs 53 and the terminating zero.
std::string describeMzRange(const Range& range) {
  std::string text;
  for (const Interval& interval : range) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "[%.17g, %.17g] ", interval.lower(), interval.upper());
    text += buffer;
  }
  return text;
}

TEST(MzInterval, CreationRefusesCrossedOrNanBounds) {
  EXPECT_THAT([] { Interval(2, 1); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("boost::interval: empty interval created")));
  EXPECT_THAT([] { Interval(std::numeric_limits<double>::quiet_NaN(), 1); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("boost::interval: empty interval created")));
  // Equal bounds are not crossed, so a single mass is a valid interval. Several normalization
  // cases start from such points.
  const Interval point(3, 3);
  EXPECT_EQ(point.lower(), point.upper());
}

struct MzIntervalsEqualCase {
  const char* name;
  Range a;
  Range b;
  bool equal;
  // Order is ignored only as far as sorting by the lower bound removes it: [1, 2], [1, 3] and [1,
  // 3], [1, 2] still differ.
  bool equalIgnoringOrder;
};

// Case names, not bytes, in test listings and ctest names.
void PrintTo(const MzIntervalsEqualCase& c, std::ostream* out) { *out << c.name; }

class MzIntervalsEqual : public testing::TestWithParam<MzIntervalsEqualCase> {};

TEST_P(MzIntervalsEqual, ComparesBoundsExactly) {
  EXPECT_EQ(intervalsEqual(GetParam().a, GetParam().b), GetParam().equal);
  EXPECT_EQ(intervalsEqualIgnoringOrder(GetParam().a, GetParam().b), GetParam().equalIgnoringOrder);
}

INSTANTIATE_TEST_SUITE_P(
    MzIntervals, MzIntervalsEqual,
    testing::Values(MzIntervalsEqualCase{"bothEmpty", {}, {}, true, true},
                    MzIntervalsEqualCase{"differentLengths", {{1, 2}}, {{1, 2}, {3, 4}}, false, false},
                    MzIntervalsEqualCase{"same", {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, true, true},
                    MzIntervalsEqualCase{"upperDiffersSlightly", {{1, 2}}, {{1, 2.0000001}}, false, false},
                    MzIntervalsEqualCase{"otherOrder", {{3, 4}, {1, 2}}, {{1, 2}, {3, 4}}, false, true},
                    // the stable sort keeps equal lower bounds in their input order
                    MzIntervalsEqualCase{"equalLowerBoundsSwapped", {{1, 2}, {1, 3}}, {{1, 3}, {1, 2}}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MzNormalizeCase {
  const char* name;
  Range input;
  // The least width an interval gets: [100, 100] with 1 Da becomes [99.5, 100.5], while [100, 102]
  // is already wider and stays. A width in percent is taken of the interval's centre.
  Quantity width;
  // True cuts overlapping intervals apart, false joins them into one.
  bool split;
  Range expected;
};

// Has to stay in the namespace of the struct, because gtest finds this overload by
// argument-dependent lookup.
void PrintTo(const MzNormalizeCase& c, std::ostream* out) { *out << c.name; }

class MzIntervalsNormalize : public testing::TestWithParam<MzNormalizeCase> {};

TEST_P(MzIntervalsNormalize, WidensSortsAndMergesOrSplits) {
  // A copy, because normalizing works in place and the test parameter is const.
  Range intervals = GetParam().input;
  const std::size_t count = normalizeIntervals(intervals, GetParam().width, GetParam().split);
  EXPECT_TRUE(intervalsEqual(intervals, GetParam().expected))
      << "got " << describeMzRange(intervals) << "expected " << describeMzRange(GetParam().expected);
  // The returned count is the length of the resulting list, not the number of intervals changed or
  // dropped.
  EXPECT_EQ(count, intervals.size());
}

// With no width nothing is widened, so the cases using it show merging or splitting alone.
const Quantity kMzNoWidth(0, QuantityUnit::DALTON);
const Quantity kMzOneDalton(1, QuantityUnit::DALTON);

// A split keeps the centres, so both bounds move: [1, 3] cut at 2.5 keeps centre 2 and becomes
// [1.5, 2.5]. In the last case [2, 5] has centre 3.5. Its left pair cuts at 2.5, its right pair at
// 4.5, and the right one, written last, gives [2.5, 4.5]; the lower bound is therefore 2.5 itself,
// not the next double. An interval inside another is dropped even if they share a bound, as [2.5,
// 5] in [1, 5]. The width of the whole double range overflows to infinity and must still count as
// wide enough.
INSTANTIATE_TEST_SUITE_P(
    MzIntervals, MzIntervalsNormalize,
    testing::Values(
        MzNormalizeCase{"pointWidenedAboutItsCentre", {{100, 100}}, kMzOneDalton, false, {{99.5, 100.5}}},
        MzNormalizeCase{"wideEnoughUnchanged", {{100, 102}}, kMzOneDalton, false, {{100, 102}}},
        // 2 % of the centre 100 is 2: [99.5, 100.5] grows by 0.5 on each side
        MzNormalizeCase{
            "relativeWidthTakenAtTheCentre", {{99.5, 100.5}}, Quantity(2, QuantityUnit::PERCENT), false, {{99, 101}}},
        MzNormalizeCase{"wholeDoubleRangeUnchanged",
                        {{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}},
                        kMzOneDalton,
                        false,
                        {{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}}},
        MzNormalizeCase{"emptyList", {}, kMzOneDalton, true, {}},
        MzNormalizeCase{"mergeTouching", {{1, 2}, {2, 3}}, kMzNoWidth, false, {{1, 3}}},
        MzNormalizeCase{"mergeSortsFirst", {{5, 6}, {1.5, 3}, {1, 2}}, kMzNoWidth, false, {{1, 3}, {5, 6}}},
        MzNormalizeCase{"mergeChain", {{1, 2}, {1.5, 3}, {2.5, 4}}, kMzNoWidth, false, {{1, 4}}},
        MzNormalizeCase{"mergeContained", {{1, 5}, {2, 3}}, kMzNoWidth, false, {{1, 5}}},
        MzNormalizeCase{"mergeKeepsSeparateOnes", {{3, 4}, {1, 2}}, kMzNoWidth, false, {{1, 2}, {3, 4}}},
        // overlap [2, 3], middle 2.5; centres 2 and 3 stay
        MzNormalizeCase{
            "splitAtTheMiddleOfTheOverlap", {{1, 3}, {2, 4}}, kMzNoWidth, true, {{1.5, 2.5}, {mzJustAbove(2.5), 3.5}}},
        MzNormalizeCase{"splitDropsDuplicates", {{3, 4}, {1, 2}, {1, 2}}, kMzNoWidth, true, {{1, 2}, {3, 4}}},
        MzNormalizeCase{"splitDropsContained", {{1, 5}, {2, 3}, {2.5, 5}}, kMzNoWidth, true, {{1, 5}}},
        MzNormalizeCase{"splitTouching", {{1, 2}, {2, 3}}, kMzNoWidth, true, {{1, 2}, {mzJustAbove(2), 3}}},
        // widened to [99.5, 100.5] and [99.75, 100.75]; overlap middle 100.125
        MzNormalizeCase{"splitAfterWidening",
                        {{100.25, 100.25}, {100, 100}},
                        kMzOneDalton,
                        true,
                        {{99.875, 100.125}, {mzJustAbove(100.125), 100.375}}},
        // [2, 5] meets both neighbours; the pair with its right neighbour is written last
        MzNormalizeCase{"splitMiddleIntervalDecidedByRightNeighbour",
                        {{1, 3}, {2, 5}, {4, 6}},
                        kMzNoWidth,
                        true,
                        {{1.5, 2.5}, {2.5, 4.5}, {mzJustAbove(4.5), 5.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rounding outwards keeps the exact widened interval inside the result; rounding to the nearest
// double would cut a little off the upper end here.
TEST(MzIntervals, WideningRoundsOutwards) {
  // 0.1 + 0.5 rounds to the nearest double below the exact sum; rounded up it is the next one.
  Range intervals{{0.1, 0.1}};
  normalizeIntervals(intervals, kMzOneDalton, false);
  EXPECT_EQ(intervals[0].upper(), mzJustAbove(0.6));
  EXPECT_LE(intervals[0].lower(), -0.4);
}

struct MzClassifyCase {
  const char* name;
  Range intervals;
  // 0 if every interval meets the axis range, 1 if only some do, 2 if none does. An empty list
  // counts as 2.
  int expected;
};

void PrintTo(const MzClassifyCase& c, std::ostream* out) { *out << c.name; }

class MzIntervalsClassify : public testing::TestWithParam<MzClassifyCase> {};

const std::vector<double> kMzAxis{100, 101, 102};

TEST_P(MzIntervalsClassify, ComparesWithTheAxisRange) {
  EXPECT_EQ(classifyIntervalsAgainstMassAxis(GetParam().intervals, kMzAxis), GetParam().expected);
}

// Only the range from the first to the last axis value matters in these cases. [99, 100] meets it
// in the single value 100, [90, 99.9] misses it, and [0, 1000] meets it although both its bounds
// lie outside.
INSTANTIATE_TEST_SUITE_P(MzIntervals, MzIntervalsClassify,
                         testing::Values(MzClassifyCase{"emptyList", {}, 2},
                                         MzClassifyCase{"touchingTheFirstValue", {{99, 100}}, 0},
                                         MzClassifyCase{"touchingTheLastValue", {{102, 103}}, 0},
                                         MzClassifyCase{"coveringTheAxis", {{0, 1000}, {100.5, 100.6}}, 0},
                                         MzClassifyCase{"oneOutside", {{90, 95}, {100.5, 101}}, 1},
                                         MzClassifyCase{"allOutside", {{103, 104}, {90, 99.9}}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Intervals are kept whole, not clipped: [101, 103] still reaches beyond the last axis value 102.
// They are not sorted either, so [99, 100] stays second.
TEST(MzIntervals, FilterKeepsOverlappingIntervalsInTheirOrder) {
  const Range kept = filterIntervalsInMassAxis({{101, 103}, {90, 95}, {99, 100}, {103, 104}}, kMzAxis);
  EXPECT_TRUE(intervalsEqual(kept, {{101, 103}, {99, 100}})) << describeMzRange(kept);
}

// Without values there is no range to compare with, so both functions throw instead of answering 2
// or an empty list. The bin lookups further down treat an empty axis as having no bins.
TEST(MzIntervals, ClassifyAndFilterRefuseAnEmptyAxis) {
  EXPECT_THAT(
      [] {
        classifyIntervalsAgainstMassAxis({{1, 2}}, {});
      },
      testing::ThrowsMessage<std::runtime_error>(HasSubstr("Empty mass axis")));
  EXPECT_THAT(
      [] {
        filterIntervalsInMassAxis({{1, 2}}, {});
      },
      testing::ThrowsMessage<std::runtime_error>(HasSubstr("Empty mass axis")));
}

struct MzMassIndexCase {
  const char* name;
  Interval interval;
  // No value means that the interval lies wholly outside the axis. Otherwise it holds the first
  // and last bin, both included. An interval between two neighbouring axis values gives a first
  // bin above the last: for [100.2, 100.8] the first value not below 100.2 is bin 1 and the last
  // not above 100.8 is bin 0, so {1, 0} holds no bin.
  std::optional<MassIndexRange> range;
  std::vector<std::uint64_t> indices;
};

void PrintTo(const MzMassIndexCase& c, std::ostream* out) { *out << c.name; }

class MzIntervalsMassIndices : public testing::TestWithParam<MzMassIndexCase> {};

TEST_P(MzIntervalsMassIndices, FindTheBinsInsideTheInterval) {
  EXPECT_EQ(findMassIndexRange(kMzAxis, GetParam().interval), GetParam().range);
  EXPECT_EQ(findMassIndicesInInterval(kMzAxis, GetParam().interval), GetParam().indices);
}

INSTANTIATE_TEST_SUITE_P(MzIntervals, MzIntervalsMassIndices,
                         testing::Values(MzMassIndexCase{"oneBin", {100.5, 101.5}, MassIndexRange{1, 1}, {1}},
                                         MzMassIndexCase{"below", {90, 95}, std::nullopt, {}},
                                         MzMassIndexCase{"above", {103, 104}, std::nullopt, {}},
                                         MzMassIndexCase{"betweenNeighbours", {100.2, 100.8}, MassIndexRange{1, 0}, {}},
                                         MzMassIndexCase{"boundsIncluded", {100, 102}, MassIndexRange{0, 2}, {0, 1, 2}},
                                         MzMassIndexCase{"touchingFirst", {99, 100}, MassIndexRange{0, 0}, {0}},
                                         MzMassIndexCase{"touchingLast", {102, 200}, MassIndexRange{2, 2}, {2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MzIntervals, AnEmptyAxisHasNoBins) {
  EXPECT_EQ(findMassIndexRange({}, Interval(1, 2)), std::nullopt);
  EXPECT_THAT(findMassIndicesInInterval({}, Interval(1, 2)), IsEmpty());
}

// The result follows the order of the intervals and keeps duplicates: 101 lies in the first two,
// so bin 1 appears twice.
TEST(MzIntervals, IndicesOfSeveralIntervalsAreConcatenated) {
  EXPECT_THAT(findMassIndicesInIntervals(kMzAxis, {{101, 102}, {100, 101}, {90, 95}}), ElementsAre(1, 2, 0, 1));
}

// Only intervals outside the axis are left out. [100.2, 100.8] stays as {1, 0}, so callers must
// still expect ranges that hold no bin. Four intervals give two ranges, so positions in the result
// do not match those in the input.
TEST(MzIntervals, NonEmptyRangesLeaveOutIntervalsOutsideTheAxis) {
  EXPECT_THAT(findNonEmptyMassIndexRanges(kMzAxis, {{90, 95}, {100.2, 100.8}, {101, 102}, {103, 104}}),
              ElementsAre(MassIndexRange{1, 0}, MassIndexRange{1, 2}));
}

}  // namespace
}  // namespace tavri::ms
