#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/clustering/GenericClusterableAdapter.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/CorrelationDistance.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/clustering/ClusteringTestData.h"

namespace tavri::math::clustering {
namespace {

using test::Item;
using test::makeItems;
using tavri::test::RecordingCallback;

std::vector<std::size_t> kmeansLabels(std::vector<Item> items, std::size_t k, std::size_t maxIterations = 0) {
  Kmeans kmeans(k, std::make_shared<metrics::l2Norm>(), nullptr);
  kmeans.setMaxIterations(maxIterations);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  kmeans.run(data);
  return kmeans.getLabels();
}

double kmeansEuclidean(const Item& a, const Item& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

/// Seeds as stated: the item farthest from the origin, then repeatedly the unchosen item with
/// the largest total distance to all seeds so far (lowest index on ties).
std::vector<Item> textbookSeeds(const std::vector<Item>& items, std::size_t k) {
  std::vector<std::size_t> chosen;
  const Item origin(items[0].size(), 0.0);
  std::size_t first = 0;
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (kmeansEuclidean(items[i], origin) > kmeansEuclidean(items[first], origin)) first = i;
  }
  chosen.push_back(first);
  while (chosen.size() < k) {
    std::size_t best = items.size();
    double bestSum = -1.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (std::find(chosen.begin(), chosen.end(), i) != chosen.end()) continue;
      double sum = 0.0;
      for (std::size_t s : chosen) sum += kmeansEuclidean(items[i], items[s]);
      if (sum > bestSum) {
        bestSum = sum;
        best = i;
      }
    }
    chosen.push_back(best);
  }
  std::vector<Item> seeds;
  for (std::size_t s : chosen) seeds.push_back(items[s]);
  return seeds;
}

/// Lloyd's iteration: nearest centre, then means, until no label changes.
std::vector<std::size_t> textbookLloyd(const std::vector<Item>& items, std::vector<Item> centers) {
  std::vector<std::size_t> labels(items.size(), centers.size());
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::size_t nearest = 0;
      for (std::size_t c = 1; c < centers.size(); ++c) {
        if (kmeansEuclidean(items[i], centers[c]) < kmeansEuclidean(items[i], centers[nearest])) nearest = c;
      }
      changed = changed || nearest != labels[i];
      labels[i] = nearest;
    }
    for (std::size_t c = 0; c < centers.size(); ++c) {
      Item sum(items[0].size(), 0.0);
      std::size_t count = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (labels[i] == c) {
          sum += items[i];
          ++count;
        }
      }
      if (count > 0) centers[c] = sum / static_cast<double>(count);
    }
  }
  return labels;
}

TEST(Kmeans, SplitsTwoPairsAndReportsItsSteps) {
  auto items = makeItems({{0}, {1}, {10}, {11}});
  RecordingCallback callback;
  Kmeans kmeans(2, std::make_shared<metrics::l2Norm>(), &callback);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  kmeans.run(data);
  // Seeds 11 (farthest from 0) and 0; the pairs then settle around 10.5 and 0.5.
  EXPECT_THAT(kmeans.getLabels(), testing::ElementsAre(1, 1, 0, 0));
  ASSERT_EQ(kmeans.getCenters().size(), 2u);
  EXPECT_DOUBLE_EQ(kmeans.getCenters()[0][0], 10.5);
  EXPECT_DOUBLE_EQ(kmeans.getCenters()[1][0], 0.5);
  EXPECT_EQ(kmeans.getIteration(), 2u);
  EXPECT_THAT(callback.statuses_, testing::ElementsAre("Initializing", "Initializing centers", "Iterating"));
  EXPECT_EQ(callback.finished_, 1);
}

TEST(Kmeans, OnePassLeavesTheSeedsAsCentres) {
  auto items = makeItems({{0}, {1}, {10}, {11}});
  Kmeans kmeans(2, std::make_shared<metrics::l2Norm>(), nullptr);
  kmeans.setMaxIterations(1);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  kmeans.run(data);
  EXPECT_THAT(kmeans.getLabels(), testing::ElementsAre(1, 1, 0, 0));
  EXPECT_EQ(kmeans.getCenters()[0][0], 11.0);
  EXPECT_EQ(kmeans.getCenters()[1][0], 0.0);
  EXPECT_EQ(kmeans.getIteration(), 1u);
}

TEST(Kmeans, TieKeepsTheCurrentCluster) {
  // Seeds: item 0 (5, lowest index of the farthest), item 2 (0), item 1 (5, total distance 5).
  // Item 1 is then equally near centres 0 and 2 and keeps its seed label 2.
  EXPECT_THAT(kmeansLabels(makeItems({{5}, {5}, {0}}), 3), testing::ElementsAre(0, 2, 1));
}

TEST(Kmeans, EmptiedClusterKeepsItsCentre) {
  // Hand-traced: seeds 9 (item 0), 1 (item 5), 9 (item 1). After the first update the centres
  // are 23/3, 2.5 and 9, and every item of cluster 0 moves away. Cluster 0 keeps 23/3 instead of
  // turning NaN (which would pull all items into cluster 0).
  auto items = makeItems({{9}, {9}, {4}, {5}, {9}, {1}});
  Kmeans kmeans(3, std::make_shared<metrics::l2Norm>(), nullptr);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  kmeans.run(data);
  EXPECT_THAT(kmeans.getLabels(), testing::ElementsAre(2, 2, 1, 1, 2, 1));
  EXPECT_DOUBLE_EQ(kmeans.getCenters()[0][0], 23.0 / 3.0);
  EXPECT_DOUBLE_EQ(kmeans.getCenters()[1][0], 10.0 / 3.0);
  EXPECT_DOUBLE_EQ(kmeans.getCenters()[2][0], 9.0);
}

TEST(Kmeans, FirstCorrelationSeedIsTheFirstNonConstantItem) {
  // Every non-constant item is at correlation distance 2 from the zero vector, a constant one at 0.
  auto items = makeItems({{3, 3, 3}, {1, 2, 3}, {3, 1, 2}, {1, 2, 4}});
  Kmeans kmeans(1, std::make_shared<metrics::CorrelationDistance>(), nullptr);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  kmeans.setMaxIterations(1);
  kmeans.run(data);
  EXPECT_THAT(kmeans.getCenters()[0], testing::ElementsAre(1, 2, 3));
}

TEST(Kmeans, EqualsTextbookLloydFromTheSameSeedsForAnyThreadCount) {
  // 2000 items run on one thread whatever the count; 20000 are shared out among the threads.
  for (const std::size_t n : {2000, 20000}) {
    const auto items = test::randomItems(n, 20, 42);
    const auto expected = textbookLloyd(items, textbookSeeds(items, 5));

    const int threadsBefore = omp_get_max_threads();
    for (int threads : {1, threadsBefore}) {
      omp_set_num_threads(threads);
      auto copy = items;
      Kmeans kmeans(5, std::make_shared<metrics::l2Norm>(), nullptr);
      GenericClusterableAdapter<std::vector<Item>> data(copy);
      kmeans.run(data);
      omp_set_num_threads(threadsBefore);
      EXPECT_EQ(kmeans.getLabels(), expected) << n << " items, " << threads << " threads";
      EXPECT_GT(kmeans.getIteration(), 2u);
    }
    EXPECT_EQ(omp_get_max_threads(), threadsBefore);
  }
}

TEST(Kmeans, FarFromTheOriginEqualsTextbookLloyd) {
  // Distances of about 1 next to squared norms of 10^13 (offset 10^6 in 10 features) and 10^19
  // (10^9 in one): ‖x‖² − 2 x·c + ‖c‖² loses them in rounding, so the nearest centre must be
  // decided from the distances themselves, for some items (10^6) or all (10^9).
  for (const auto& [offset, length] : {std::pair<double, std::size_t>{1e6, 10}, {1e9, 1}}) {
    auto items = test::randomItems(3000, length, 7);
    for (auto& item : items) {
      for (double& value : item) value += offset;
    }
    const auto expected = textbookLloyd(items, textbookSeeds(items, 4));
    auto copy = items;
    Kmeans kmeans(4, std::make_shared<metrics::l2Norm>(), nullptr);
    GenericClusterableAdapter<std::vector<Item>> data(copy);
    kmeans.run(data);
    EXPECT_EQ(kmeans.getLabels(), expected) << "offset " << offset;
  }
}

TEST(Kmeans, SeedsAreThoseOfTheTermByTermDistances) {
  // The seeding sums distances taken through dot products; where two sums are within rounding of
  // each other (equal items, items far from the origin) or the values are too large for the
  // expansion, the seeds must still be those of the distances summed term by term, the lowest
  // index winning a tie. One assignment pass leaves the seeds as the centres.
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::size_t k;
  };
  std::vector<Case> cases;
  cases.push_back({"uniform", test::randomItems(2000, 20, 3), 8});
  {
    // 30 points, each 20 times: many sums are exactly equal.
    const auto points = test::randomItems(30, 6, 4);
    std::vector<Item> items;
    for (std::size_t i = 0; i < 600; ++i) items.push_back(points[(i * 7) % points.size()]);
    cases.push_back({"repeated items", items, 6});
  }
  {
    // Permutations of one item: norms equal but for the rounding of their sums.
    const Item base = test::randomItems(1, 50, 10)[0];
    std::vector<Item> items(300, base);
    std::mt19937 generator(11);
    for (auto& item : items) std::shuffle(item.begin(), item.end(), generator);
    cases.push_back({"permutations of one item", items, 4});
  }
  for (const auto& [offset, length] : {std::pair<double, std::size_t>{1e6, 10}, {1e8, 3}, {1e9, 1}}) {
    // Squared norms of 10^13 to 10^18 beside distances of about 1.
    auto items = test::randomItems(3000, length, 5);
    for (auto& item : items) {
      for (double& value : item) value += offset;
    }
    cases.push_back({"far from the origin", items, 5});
  }
  {
    auto items = test::randomItems(2000, 5, 6);
    for (double& value : items[7]) value *= 1e151;
    for (double& value : items[1500]) value *= 1e151;
    cases.push_back({"two items too large for the expansion", items, 5});
  }
  {
    auto items = test::randomItems(500, 4, 8);
    for (auto& item : items) item *= 1e151;
    cases.push_back({"all items too large for the expansion", items, 4});
  }
  {
    // 20000 x 20 items are shared out among the threads.
    cases.push_back({"shared among threads", test::randomItems(20000, 20, 9), 10});
  }
  for (const auto& testCase : cases) {
    const auto expected = textbookSeeds(testCase.items, testCase.k);
    auto copy = testCase.items;
    Kmeans kmeans(testCase.k, std::make_shared<metrics::l2Norm>(), nullptr);
    kmeans.setMaxIterations(1);
    GenericClusterableAdapter<std::vector<Item>> data(copy);
    kmeans.run(data);
    ASSERT_EQ(kmeans.getCenters().size(), testCase.k) << testCase.name;
    for (std::size_t c = 0; c < testCase.k; ++c) {
      EXPECT_TRUE(std::equal(expected[c].begin(), expected[c].end(), kmeans.getCenters()[c].begin()))
          << testCase.name << ", seed " << c;
    }
  }
}

TEST(Kmeans, SurplusSeedsAreItemZero) {
  // Three items, five clusters: the seeds run out after three, and item 0 takes the last label.
  auto items = makeItems({{1}, {4}, {9}});
  Kmeans kmeans(5, std::make_shared<metrics::l2Norm>(), nullptr);
  kmeans.setMaxIterations(1);
  GenericClusterableAdapter<std::vector<Item>> data(items);
  kmeans.run(data);
  std::vector<double> seeds;
  for (const auto& centre : kmeans.getCenters()) seeds.push_back(centre[0]);
  EXPECT_THAT(seeds, testing::ElementsAre(9, 1, 4, 1, 1));
}

/// The Euclidean norm behind another type, so that Kmeans takes the generic metric path.
class KmeansWrappedEuclidean : public metrics::IMetric {
public:
  double distance(const Item& a, const Item& b) const override { return norm_.distance(a, b); }

private:
  metrics::l2Norm norm_;
};

TEST(Kmeans, EuclideanShortcutGivesTheGenericNormsResult) {
  const auto items = test::randomItems(500, 8, 9);
  std::vector<std::vector<std::size_t>> labels;
  std::vector<std::vector<Item>> centers;
  for (std::shared_ptr<metrics::IMetric> metric :
       {std::shared_ptr<metrics::IMetric>(std::make_shared<metrics::l2Norm>()),
        std::shared_ptr<metrics::IMetric>(std::make_shared<KmeansWrappedEuclidean>())}) {
    auto copy = items;
    Kmeans kmeans(4, metric, nullptr);
    GenericClusterableAdapter<std::vector<Item>> data(copy);
    kmeans.run(data);
    labels.push_back(kmeans.getLabels());
    centers.push_back(kmeans.getCenters());
  }
  EXPECT_EQ(labels[0], labels[1]);
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_TRUE(std::equal(centers[0][c].begin(), centers[0][c].end(), centers[1][c].begin())) << "centre " << c;
  }
}

TEST(Kmeans, SecondRunOverwritesTheResult) {
  Kmeans kmeans(2, std::make_shared<metrics::l2Norm>(), nullptr);
  auto first = makeItems({{0}, {1}, {10}, {11}});
  auto second = makeItems({{5}, {0}, {6}});
  GenericClusterableAdapter<std::vector<Item>> firstData(first);
  GenericClusterableAdapter<std::vector<Item>> secondData(second);
  kmeans.run(firstData);
  kmeans.run(secondData);
  // Seeds 6 and 0; the first pass changes no label, so the centres stay the seeds.
  EXPECT_THAT(kmeans.getLabels(), testing::ElementsAre(0, 1, 0));
  EXPECT_EQ(kmeans.getCenters()[0][0], 6.0);
  EXPECT_EQ(kmeans.getIteration(), 1u);
}

TEST(Kmeans, RefusesBadSettingsAndData) {
  EXPECT_THAT([] { Kmeans(0, std::make_shared<metrics::l2Norm>(), nullptr); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("The number of clusters must be at least 1")));
  EXPECT_THAT([] { Kmeans(2, nullptr, nullptr); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Object metric_ is null.")));

  Kmeans kmeans(2, std::make_shared<metrics::l2Norm>(), nullptr);
  std::vector<Item> none;
  GenericClusterableAdapter<std::vector<Item>> empty(none);
  EXPECT_THAT([&] { kmeans.run(empty); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("Clustering needs at least one item")));
  auto ragged = makeItems({{1, 2}, {3, 4}, {5}});
  GenericClusterableAdapter<std::vector<Item>> raggedData(ragged);
  EXPECT_THAT([&] { kmeans.run(raggedData); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Clustering needs items of equal length; item 2 has 1 values instead of 2")));
}

}  // namespace
}  // namespace tavri::math::clustering
