#include <gtest/gtest.h>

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
  EXPECT_FALSE(grown.add({4, 2}));
  EXPECT_TRUE(grown.add({2, 7}));  // 2 was there already
  EXPECT_EQ(grown, SpotList({1, 2, 4, 7}));
  EXPECT_TRUE(grown.includesAll(SpotList({2, 7})));
  EXPECT_FALSE(grown.includesAll(spots));
  EXPECT_EQ(grown.without(spots), SpotList({2, 4, 7}));
  EXPECT_EQ(grown.intersection(SpotList({0, 2, 5, 7, 9})), SpotList({2, 7}));
  EXPECT_TRUE(grown.intersection(SpotList({3, 5})).empty());
  EXPECT_TRUE(grown.intersection(SpotList()).empty());
}

TEST(RegionRasterSummary, CollectsDistinctSizesAndTheArea) {
  RegionRasterSummary summary;
  summary.add({50, 50, 0});
  summary.add({20, 20, 0});
  summary.add({50, 50, 0});
  summary.add({7.9});  // missing height counts as 0
  EXPECT_EQ(summary.getRastersText(), "50x50,20x20,7x0");
  // 2 × 2500 + 400 + 0
  EXPECT_EQ(summary.getAreaText(), "5400.000000");
  EXPECT_EQ(RegionRasterSummary().getRastersText(), "");
  EXPECT_EQ(RegionRasterSummary().getAreaText(), "0.000000");
}

}  // namespace
}  // namespace tavri::ms
