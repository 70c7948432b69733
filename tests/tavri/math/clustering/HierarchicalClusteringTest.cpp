/*
 * Runs hierarchical clustering on small data sets and compares the merges with a slow reference
 * that recomputes average linkage over Pearson distance. Most comparisons go through
 * agglomerate(), which configures and runs a clusterer, and expectSameSteps(), which walks both
 * step lists in order. Tests that need the items, the callback or the clusterer afterwards drive
 * it directly. A run rewrites its items in place, so the reference must be computed from items
 * that no run has touched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/clustering/GenericClusterableAdapter.h"
#include "tavri/math/clustering/HierarchicalClustering.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/clustering/ClusteringTestData.h"

namespace tavri::math::clustering {
namespace {

using test::Item;
using test::makeItems;
using tavri::test::RecordingCallback;

// One merge of the reference: cluster second is absorbed into cluster first, and first is the
// smaller id.
struct AgglomerativeStep {
  std::size_t first;
  std::size_t second;
  double height;
};

/// 1 - Pearson correlation by the textbook formula; a constant item correlates 0 with anything.
double agglomerativeDistance(const Item& x, const Item& y) {
  const auto n = static_cast<double>(x.size());
  double meanX = 0.0, meanY = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    meanX += x[i] / n;
    meanY += y[i] / n;
  }
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - meanX) * (y[i] - meanY);
    sxx += (x[i] - meanX) * (x[i] - meanX);
    syy += (y[i] - meanY) * (y[i] - meanY);
  }
  // Without this return, an item such as (4, 4, 4) would give 0/0 = NaN, and a NaN average never
  // passes the < in textbookAverageLinkage, so its pairs could not be chosen.
  if (sxx < 1e-24 || syy < 1e-24) return 1.0;
  // Ranges from 0 (correlation 1) to 2 (correlation -1). For (1, 2, 3) and (1, 3, 2), sxy is 1 and
  // sxx and syy are 2, giving 1 - 1/2 = 0.5.
  return 1.0 - sxy / std::sqrt(sxx * syy);
}

/// Average linkage by its definition: the cluster distance is the mean of all member-pair
/// distances, recomputed for every pair of clusters at every step; the closest pair (lowest ids
/// on ties) joins, named after its smallest item.
std::vector<AgglomerativeStep> textbookAverageLinkage(const std::vector<Item>& items) {
  const std::size_t n = items.size();
  std::vector<std::vector<double>> d(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) d[i][j] = agglomerativeDistance(items[i], items[j]);
  }
  // Slot i holds the items of cluster i; an empty slot marks a cluster that was absorbed and is
  // skipped from then on.
  std::vector<std::vector<std::size_t>> members(n);
  for (std::size_t i = 0; i < n; ++i) members[i] = {i};
  std::vector<AgglomerativeStep> steps;
  // n items take n - 1 merges. Adding 1 on the left instead of subtracting it from n keeps an
  // empty input from wrapping around.
  while (steps.size() + 1 < n) {
    AgglomerativeStep best{0, 0, std::numeric_limits<double>::infinity()};
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a + 1; b < n; ++b) {
        if (members[a].empty() || members[b].empty()) continue;
        double sum = 0.0;
        for (std::size_t x : members[a]) {
          for (std::size_t y : members[b]) sum += d[x][y];
        }
        const double average = sum / static_cast<double>(members[a].size() * members[b].size());
        // The strict comparison keeps the first pair found, and since a and b ascend, that is the
        // tied pair with the lowest ids.
        if (average < best.height) best = {a, b, average};
      }
    }
    steps.push_back(best);
    // second is larger than first, so the joined cluster stays in the lower slot and slot a still
    // has item a as its smallest member.
    members[best.first].insert(members[best.first].end(), members[best.second].begin(), members[best.second].end());
    members[best.second].clear();
  }
  return steps;
}

// Tuning values for one run. They may change how the work is done, but the tests demand the same
// merges whatever they are.
struct AgglomerativeSetting {
  std::size_t queueCapacity;
  std::size_t cacheRows;
  int threads;  // 0: all
};

// Takes the items by value because the run standardises them in place; the caller's copy stays
// usable for the reference.
MergeList agglomerate(std::vector<Item> items, const AgglomerativeSetting& setting, Callback* callback = nullptr) {
  const int threadsBefore = omp_get_max_threads();
  if (setting.threads > 0) omp_set_num_threads(setting.threads);
  HierarchicalClustering clustering(setting.queueCapacity, setting.cacheRows, callback);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  clustering.run(data);
  // The OpenMP thread count outlives this call, so the earlier value is put back for the tests
  // that follow.
  omp_set_num_threads(threadsBefore);
  return clustering.getMergeList();
}

void expectSameSteps(const MergeList& actual, const std::vector<AgglomerativeStep>& expected, double tolerance) {
  // A length mismatch leaves this helper here, before the loop could step past the end of actual.
  // The calling test itself carries on.
  ASSERT_EQ(actual.size(), expected.size());
  auto step = actual.begin();
  for (std::size_t s = 0; s < expected.size(); ++s, ++step) {
    EXPECT_EQ(step->first, expected[s].first) << "step " << s;
    EXPECT_EQ(step->second, expected[s].second) << "step " << s;
    EXPECT_NEAR(step->height, expected[s].height, tolerance) << "step " << s;
  }
}

// Turns a merge list into reference form, so that one run can serve as the expected result of
// another.
std::vector<AgglomerativeStep> agglomerativeSteps(const MergeList& list) {
  std::vector<AgglomerativeStep> steps;
  for (const MergeStep& step : list) steps.push_back({step.first, step.second, step.height});
  return steps;
}

TEST(HierarchicalClustering, EqualsTextbookAverageLinkageForEverySetting) {
  const auto items = test::randomItems(60, 10, 7);
  const auto expected = textbookAverageLinkage(items);
  const MergeList baseline = agglomerate(items, {10000, 100, 0});
  expectSameSteps(baseline, expected, 1e-5);

  // With 60 items, 59 and 61 cache rows lie just below and just above one row per item. Each
  // setting is compared with the baseline, with a height tolerance ten times tighter than the one
  // used against the textbook result.
  const std::vector<AgglomerativeSetting> settings = {
      {10000, 30, 0}, {10000, 1, 0},  {1, 100, 0}, {7, 30, 0}, {10000, 100, 1},
      {1, 1, 1},      {7, 30, 1},     {100, 59, 3}, {100, 61, 2}};
  for (const auto& setting : settings) {
    // expectSameSteps() names only the step that differs, so the trace adds the setting that
    // produced it.
    SCOPED_TRACE(testing::Message() << "capacity " << setting.queueCapacity << ", cache rows " << setting.cacheRows
                                    << ", threads " << setting.threads);
    expectSameSteps(agglomerate(items, setting), agglomerativeSteps(baseline), 1e-6);
  }
}

TEST(HierarchicalClustering, QueuesRebuiltAfterEveryMergeStillGiveAverageLinkage) {
  // One candidate per queue and nothing cached: every merge empties a queue and forces a rebuild.
  const auto items = test::randomItems(150, 6, 11);
  expectSameSteps(agglomerate(items, {1, 1, 0}), textbookAverageLinkage(items), 1e-5);
}

// A single item gives no merges but still reports completion. In the last case the second height
// is the mean of the distances 1 (items 0 and 2) and 2 (items 1 and 2), hence 1.5.
TEST(HierarchicalClustering, SmallCases) {
  RecordingCallback callback;
  EXPECT_TRUE(agglomerate(makeItems({{1, 2, 3}}), {100, 150, 0}, &callback).empty());
  EXPECT_EQ(callback.finished_, 1);

  // (1, 2, 3) and (1, 3, 2) correlate 0.5.
  expectSameSteps(agglomerate(makeItems({{1, 2, 3}, {1, 3, 2}}), {100, 150, 0}), {{0, 1, 0.5}}, 1e-6);

  // Items 0 and 1 correlate perfectly; both correlate -0.5 with item 2 (distance 1.5).
  expectSameSteps(agglomerate(makeItems({{1, 2, 3}, {2, 4, 6}, {3, 1, 2}}), {100, 150, 0}),
                  {{0, 1, 0.0}, {0, 2, 1.5}}, 1e-6);

  // A constant item is at distance 1 from everything; (1, 2, 3) and (3, 2, 1) are at 2. The tie
  // of pairs (0, 1) and (0, 2) goes to the lower ids.
  expectSameSteps(agglomerate(makeItems({{4, 4, 4}, {1, 2, 3}, {3, 2, 1}}), {100, 150, 0}),
                  {{0, 1, 1.0}, {0, 2, 1.5}}, 1e-6);
}

TEST(HierarchicalClustering, StandardisesTheCallersItems) {
  auto items = makeItems({{1, 2, 3, 6}, {5, 5, 5, 5}, {2, 0, 1, 1}});
  HierarchicalClustering clustering(100, 150, nullptr);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  clustering.run(data);
  for (std::size_t i : {0u, 2u}) {
    // Zero sum and unit length turn the dot product of two items into their Pearson correlation.
    // Item 0 has mean 3, so it becomes (-2, -1, 0, 3) divided by the square root of 14.
    EXPECT_NEAR(boost::numeric::ublas::sum(items[i]), 0.0, 1e-12);
    EXPECT_NEAR(boost::numeric::ublas::norm_2(items[i]), 1.0, 1e-12);
  }
  // Centring a constant item leaves only zeros, which have no length to scale to 1.
  EXPECT_THAT(items[1], testing::Each(0.0));
}

TEST(HierarchicalClustering, ReportsMergesAndLeavesTheThreadCountAlone) {
  const int threadsBefore = omp_get_max_threads();
  omp_set_num_threads(3);
  auto items = test::randomItems(25, 5, 3);
  RecordingCallback callback;
  HierarchicalClustering clustering(10000, 20000, &callback);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  clustering.run(data);
  // Must be read before the next line restores the earlier count, or the check would say nothing
  // about the run.
  EXPECT_EQ(omp_get_max_threads(), 3);
  omp_set_num_threads(threadsBefore);

  // 25 items need 24 merges, although the status texts count against the 25 items.
  EXPECT_EQ(clustering.getMergeList().size(), 24u);
  EXPECT_EQ(callback.finished_, 1);
  // Guards the begin() + 4 below against a shorter list.
  ASSERT_GE(callback.statuses_.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(callback.statuses_.begin(), callback.statuses_.begin() + 4),
              testing::ElementsAre("Initializing clusters", "Initializing distance matrix", "Building queues",
                                   "Processing queues"));
  EXPECT_THAT(callback.statuses_, testing::Contains("Performed 10 of 25 merges"));
  EXPECT_THAT(callback.statuses_, testing::Contains("Performed 20 of 25 merges"));
}

TEST(HierarchicalClustering, CancelledRunKeepsItsStepsAndASecondRunAppends) {
  const auto items = test::randomItems(25, 5, 5);
  const auto expected = textbookAverageLinkage(items);
  RecordingCallback cancelling;
  cancelling.setRule(RecordingCallback::fromQuestion(5));  // four questions before merging, the fifth after 10 merges
  HierarchicalClustering clustering(10000, 20000, &cancelling);
  auto first = items;
  GenericClusterableAdapter<std::vector<Item>> firstData(first);
  clustering.run(firstData);
  EXPECT_EQ(cancelling.finished_, 0);
  // Taken before the second run, because the same list then grows.
  const std::size_t done = clustering.getMergeList().size();
  EXPECT_GT(done, 0u);
  EXPECT_LT(done, 24u);

  RecordingCallback callback;
  // The new callback has no stop rule, so the second run can finish.
  clustering.setCallback(&callback);
  auto second = items;
  GenericClusterableAdapter<std::vector<Item>> secondData(second);
  clustering.run(secondData);
  EXPECT_EQ(callback.finished_, 1);
  auto steps = agglomerativeSteps(clustering.getMergeList());
  ASSERT_EQ(steps.size(), done + 24);
  // Skips the steps of the cancelled run; what remains must be a complete clustering of its own,
  // with ids starting afresh.
  MergeList appended(std::next(clustering.getMergeList().begin(), static_cast<std::ptrdiff_t>(done)),
                     clustering.getMergeList().end());
  expectSameSteps(appended, expected, 1e-5);
}

TEST(HierarchicalClustering, RefusesItemsItCannotStandardise) {
  HierarchicalClustering clustering(100, 150, nullptr);
  auto items = makeItems({{1, 2}, {3, std::numeric_limits<double>::quiet_NaN()}});
  GenericClusterableAdapter<std::vector<Item>> data(items);
  EXPECT_THAT([&] { clustering.run(data); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(
                  "Hierarchical clustering needs finite values; item 1 holds a value that is not a finite number")));
  // Shows that the refusal comes before any item is changed: standardising (1, 2) would have
  // turned this value into about -0.707.
  EXPECT_EQ(items[0][0], 1.0);
}

}  // namespace
}  // namespace tavri::math::clustering
