/*
 * Checks Bisecting, which splits the data in two with another clustering, repeats this on the
 * halves down to single items, and then writes the merges from the lowest height up. The height of
 * a merge is the distance between the two centres the splitter found. Progress, cancelling and
 * completion go through a callback, while results are collected in a merge list that later runs
 * extend.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/clustering/Bisecting.h"
#include "tavri/math/clustering/GenericClusterableAdapter.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/clustering/ClusteringTestData.h"

namespace tavri::math::clustering {
namespace {

using test::Item;
using test::makeItems;
using tavri::test::RecordingCallback;

/// Puts every item into cluster 0, with the centres fixed at 0 and 3.
class BisectingAllZeroSplitter : public IPartitionalClustering {
public:
  // The base class is told two clusters, which provides the two centres filled in here.
  BisectingAllZeroSplitter() : IPartitionalClustering(2, nullptr, nullptr) {
    centers_[0] = Item(1, 0.0);
    centers_[1] = Item(1, 3.0);
  }
  // The labels are resized to the subset at hand, while the centres stay untouched; every split
  // therefore has height 3.
  void run(IClusterable& data) override { labels_.assign(data.size(), 0); }
};

// Only Bisecting gets the callback. The inner Kmeans has none, so its own progress cannot mix with
// the recorded statuses.
std::shared_ptr<Bisecting> makeBisecting(Callback* callback) {
  auto metric = std::make_shared<metrics::l2Norm>();
  auto splitter = std::make_shared<Kmeans>(2, metric, nullptr);
  splitter->setMaxIterations(1000);
  return std::make_shared<Bisecting>(splitter, metric, callback);
}

// Heights are floats, so the tolerance grows with the expected value: 1e-5 up to a height of 1,
// and about 1.3e-4 for 13.17.
MATCHER_P3(IsBisectingStep, first, second, height, "") {
  return arg.first == static_cast<std::size_t>(first) && arg.second == static_cast<std::size_t>(second) &&
         std::abs(arg.height - static_cast<float>(height)) <= 1e-5f * std::max(1.0f, std::abs(static_cast<float>(height)));
}

// A merge names each cluster by its smallest item, the smaller one first: joining {2, 3} with {0,
// 1} is written as 0 and 2.
TEST(Bisecting, SplitsDownToItemsAndMergesBottomUp) {
  auto items = makeItems({{0}, {1}, {10}, {11}});
  RecordingCallback callback;
  auto bisecting = makeBisecting(&callback);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  bisecting->run(data);
  // Root split: {2, 3} left (centre 10.5), {0, 1} right (0.5), height 10. Both halves then split
  // at height 1; equal heights merge in the order the nodes became ready, left subtree first.
  EXPECT_THAT(bisecting->getMergeList(), testing::ElementsAre(IsBisectingStep(2, 3, 1), IsBisectingStep(0, 1, 1), IsBisectingStep(0, 2, 10)));
  EXPECT_THAT(callback.statuses_, testing::ElementsAre("Initializing", "Building cluster tree", "Building mergelist"));
  EXPECT_EQ(callback.finished_, 1);
}

TEST(Bisecting, SmallestData) {
  auto one = makeItems({{4}});
  RecordingCallback callback;
  auto bisecting = makeBisecting(&callback);
  GenericClusterableAdapter<std::vector<Item>> oneData(one);
  bisecting->run(oneData);
  // One item leaves nothing to merge, but the run still counts as finished.
  EXPECT_TRUE(bisecting->getMergeList().empty());
  EXPECT_EQ(callback.finished_, 1);

  auto two = makeItems({{4}, {1}});
  GenericClusterableAdapter<std::vector<Item>> twoData(two);
  bisecting->run(twoData);
  // The height is 4 - 1 = 3. The first run added no entry, so this one stands alone.
  EXPECT_THAT(bisecting->getMergeList(), testing::ElementsAre(IsBisectingStep(0, 1, 3)));
}

TEST(Bisecting, HalvesAreNeverEmpty) {
  auto items = makeItems({{0}, {1}, {2}});
  // This splitter never separates anything. Unless an item is moved over, one half would be the
  // whole set again and the splitting would not reach single items.
  Bisecting bisecting(std::make_shared<BisectingAllZeroSplitter>(), std::make_shared<metrics::l2Norm>(), nullptr);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  bisecting.run(data);
  // The last member moves to the second half each time: {0, 1} | {2}, then {0} | {1}; the
  // height is the distance of the splitter's centres, 3.
  EXPECT_THAT(bisecting.getMergeList(), testing::ElementsAre(IsBisectingStep(0, 1, 3), IsBisectingStep(0, 2, 3)));
}

TEST(Bisecting, CancelledRunLeavesNoResultAndASecondRunAppends) {
  auto items = makeItems({{0}, {1}, {10}, {11}, {20}});
  RecordingCallback cancelling;
  cancelling.setRule(RecordingCallback::fromQuestion(3));  // the root split runs, then the building stops
  auto bisecting = makeBisecting(&cancelling);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  bisecting->run(data);
  // The merge list is written only after the tree is complete, so a run stopped while building
  // leaves neither entries nor a finish report.
  EXPECT_TRUE(bisecting->getMergeList().empty());
  EXPECT_EQ(cancelling.finished_, 0);
  EXPECT_THAT(cancelling.statuses_, testing::ElementsAre("Initializing", "Building cluster tree"));

  RecordingCallback callback;
  // The same object is used again with a callback that does not cancel. Five items need four
  // merges, so two full runs give eight entries, and the cancelled one adds none.
  bisecting->setCallback(&callback);
  bisecting->run(data);
  bisecting->run(data);
  // Hand-traced: root {2, 3, 4} | {0, 1} with centres 41/3 and 0.5; then {4} | {2, 3} at 9.5,
  // {1} | {0} at 1 and {3} | {2} at 1. {2, 3} and {0, 1} are ready first (left subtree first).
  EXPECT_THAT(bisecting->getMergeList(),
              testing::ElementsAre(IsBisectingStep(2, 3, 1), IsBisectingStep(0, 1, 1), IsBisectingStep(2, 4, 9.5), IsBisectingStep(0, 2, 41.0 / 3.0 - 0.5),
                                   IsBisectingStep(2, 3, 1), IsBisectingStep(0, 1, 1), IsBisectingStep(2, 4, 9.5), IsBisectingStep(0, 2, 41.0 / 3.0 - 0.5)));
  EXPECT_EQ(callback.finished_, 2);
}

TEST(Bisecting, RefusesASplitterOfMoreThanTwoClusters) {
  auto metric = std::make_shared<metrics::l2Norm>();
  // The number of clusters is checked on construction, before any data is seen.
  EXPECT_THAT([&] { Bisecting(std::make_shared<Kmeans>(3, metric, nullptr), metric, nullptr); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Bisecting clustering needs a splitter into two clusters")));
  // A missing splitter is refused there too; only part of the message is compared.
  EXPECT_THAT([&] { Bisecting(nullptr, metric, nullptr); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Object splitter_ is null.")));
}

}  // namespace
}  // namespace tavri::math::clustering
