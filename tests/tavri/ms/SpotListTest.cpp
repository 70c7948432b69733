/*
 * Checks a list of spot numbers that stays ascending and free of repeats however it is filled,
 * together with inclusion, difference and intersection. A table of unions covers the ways in which
 * added numbers can fall before, between, after or onto the held ones. The last test belongs to a
 * separate class that gathers raster sizes and reports them as text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tavri/ms/RegionRasterSummary.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms {
namespace {

TEST(SpotList, KeepsSpotsSortedAndDistinct) {
  const SpotList spots(std::vector<std::uint64_t>{5, 3, 5, 1});
  EXPECT_EQ(spots.toVector(), (std::vector<std::uint64_t>{1, 3, 5}));
  EXPECT_EQ(spots, SpotList({1, 3, 5}));
  EXPECT_EQ(spots[1], 3u);
  EXPECT_EQ(SpotList(std::vector<std::uint64_t>{1, 3, 3, 5, 5}).toVector(), (std::vector<std::uint64_t>{1, 3, 5}))
      << "in order, the repeats still go";
  SpotList grown({1});
  // The result tells whether a repeat was met, not whether the list grew: {4, 2} brings two new
  // numbers and gives false, while {2, 7} adds 7 and still gives true.
  EXPECT_FALSE(grown.add({4, 2}));
  EXPECT_TRUE(grown.add({2, 7}));  // 2 was there already
  EXPECT_EQ(grown, SpotList({1, 2, 4, 7}));
  EXPECT_TRUE(grown.includesAll(SpotList({2, 7})));
  EXPECT_FALSE(grown.includesAll(spots));
  // Of {1, 3, 5} only 1 is held; 3 and 5 are passed over without complaint.
  EXPECT_EQ(grown.without(spots), SpotList({2, 4, 7}));
  EXPECT_EQ(grown.intersection(SpotList({0, 2, 5, 7, 9})), SpotList({2, 7}));
  EXPECT_TRUE(grown.intersection(SpotList({3, 5})).empty());
  EXPECT_TRUE(grown.intersection(SpotList()).empty());
}

// Each expected list is the union of the two, sorted and without repeats, worked out by hand.
struct SpotListAddCase {
  const char* name;
  std::vector<std::uint64_t> held;
  std::vector<std::uint64_t> added;
  std::vector<std::uint64_t> expected;
  // True if an added number was held already or occurs twice among the added ones, as 7 does in
  // repeatWithinAdded.
  bool repeated;
};

void PrintTo(const SpotListAddCase& param, std::ostream* out) { *out << param.name; }

class SpotListAdd : public testing::TestWithParam<SpotListAddCase> {};

TEST_P(SpotListAdd, HoldsTheSortedUnionAndTellsOfRepeats) {
  const auto& param = GetParam();
  SpotList spots(param.held);
  EXPECT_EQ(spots.add(param.added), param.repeated);
  EXPECT_EQ(spots.toVector(), param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    SpotList, SpotListAdd,
    testing::Values(SpotListAddCase{"toNothing", {}, {9, 3, 3, 1}, {1, 3, 9}, true},
                    SpotListAddCase{"nothing", {2, 4}, {}, {2, 4}, false},
                    SpotListAddCase{"orderedAfter", {1, 2}, {3, 4}, {1, 2, 3, 4}, false},
                    SpotListAddCase{"orderedBefore", {5, 6}, {1, 2}, {1, 2, 5, 6}, false},
                    SpotListAddCase{"orderedBetween", {1, 10}, {2, 3, 9}, {1, 2, 3, 9, 10}, false},
                    SpotListAddCase{"unorderedBetween", {1, 10, 20}, {15, 2, 25, 0}, {0, 1, 2, 10, 15, 20, 25}, false},
                    SpotListAddCase{"repeatOfHeld", {1, 5, 9}, {4, 5, 6}, {1, 4, 5, 6, 9}, true},
                    SpotListAddCase{"repeatWithinAdded", {1, 9}, {7, 3, 7}, {1, 3, 7, 9}, true},
                    SpotListAddCase{"sameAgain", {1, 2, 3}, {3, 2, 1}, {1, 2, 3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegionRasterSummary, CollectsDistinctSizesAndTheArea) {
  RegionRasterSummary summary;
  summary.add({50, 50, 0});
  summary.add({20, 20, 0});
  // A size seen before adds nothing to the list of sizes, but its 2500 still counts towards the
  // area.
  summary.add({50, 50, 0});
  // The text cuts sizes down to whole numbers, so 7.9 appears as 7 and not as 8.
  summary.add({7.9});  // missing height counts as 0
  EXPECT_EQ(summary.getRastersText(), "50x50,20x20,7x0");
  // 2 × 2500 + 400 + 0
  EXPECT_EQ(summary.getAreaText(), "5400.000000");
  EXPECT_EQ(RegionRasterSummary().getRastersText(), "");
  EXPECT_EQ(RegionRasterSummary().getAreaText(), "0.000000");
}

}  // namespace
}  // namespace tavri::ms
