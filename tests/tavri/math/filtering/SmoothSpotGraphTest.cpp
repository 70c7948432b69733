#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavri/math/filtering/smoothSpotGraph.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using tavri::test::RecordingCallback;

// One channel per spot, spots at the given (x, y) in the plane, no neighbours yet.
SpotGraph smoothGraph(const std::vector<std::array<double, 2>>& places, const std::vector<double>& values) {
  SpotGraph graph;
  for (std::size_t i = 0; i < places.size(); ++i) {
    graph.values.push_back(test::makeVector({values[i]}));
    graph.positions.push_back({places[i][0], places[i][1], 0.0});
  }
  graph.neighbours.resize(places.size());
  return graph;
}

// A 5 × 5 raster of pitch 1 with the values given row by row.
SpotGraph smoothRaster(const std::vector<double>& values) {
  std::vector<std::array<double, 2>> places;
  for (int k = 0; k < 25; ++k) places.push_back({static_cast<double>(k % 5), static_cast<double>(k / 5)});
  return smoothGraph(places, values);
}

std::vector<std::string> smoothStatusLines(const RecordingCallback& callback) {
  std::vector<std::string> out;
  for (const auto& call : callback.calls_) {
    if (call.rfind("status", 0) == 0) out.push_back(call);
  }
  return out;
}

TEST(SmoothSpotGraph, RemovesASpikeReportsTheStepsAndKeepsTheNearestFour) {
  // A ramp 0 .. 24 with a spike at the centre.
  std::vector<double> values;
  for (int k = 0; k < 25; ++k) values.push_back(k);
  values[12] = 1000.0;
  SpotGraph graph = smoothRaster(values);
  RecordingCallback callback;
  ASSERT_TRUE(smoothSpotGraph(graph, 3.0, 0.5, callback));
  EXPECT_EQ(smoothStatusLines(callback),
            (std::vector<std::string>{"status 2/8 Calculating neighborhood relations", "status 2/8 Finding Neighbours",
                                      "status 2/8 Finding Neighbours", "status 3/8 Median filtering",
                                      "status 4/8 Find normalization values", "status 5/8 Normalizing intensities",
                                      "status 6/8 Normalizing spatial coordinates",
                                      "status 7/8 Running Chambolle channel by channel",
                                      "status 8/8 De-Normalizing intensities"}));
  // The median of the centre and its eight nearest lies between 10 and 14; total variation
  // keeps it near there.
  EXPECT_NEAR(graph.values[12](0), 12.0, 3.0);
  EXPECT_EQ(graph.neighbours[12].size(), 4U);
  // Distances are in units of the mean nearest distance, 1 here.
  EXPECT_DOUBLE_EQ(graph.neighbours[12].front().distance, 1.0);
}

TEST(SmoothSpotGraph, EqualValuesKeepTheMedianFilteredValues) {
  SpotGraph graph = smoothRaster(std::vector<double>(25, 7.0));
  RecordingCallback callback;
  ASSERT_TRUE(smoothSpotGraph(graph, 3.0, 1.0, callback));
  for (const auto& v : graph.values) EXPECT_EQ(v(0), 7.0);
  EXPECT_EQ(smoothStatusLines(callback).back(), "status 4/8 Find normalization values");
}

TEST(SmoothSpotGraph, WithoutRadiusNoSpotHasNeighboursAndValuesStay) {
  std::vector<double> values;
  for (int k = 0; k < 25; ++k) values.push_back(k * k);
  SpotGraph graph = smoothRaster(values);
  RecordingCallback callback;
  ASSERT_TRUE(smoothSpotGraph(graph, 0.0, 0.5, callback));
  for (std::size_t i = 0; i < 25; ++i) {
    EXPECT_TRUE(graph.neighbours[i].empty());
    EXPECT_NEAR(graph.values[i](0), values[i], 1e-9);
  }
}

TEST(SmoothSpotGraph, IsolatedSpotStaysOutOfTheMeanNearestDistance) {
  // Three spots 2 apart and one far away: the mean nearest distance is 2, not (3 × 2 + 0) / 4.
  SpotGraph graph = smoothGraph({{0, 0}, {2, 0}, {4, 0}, {100, 0}}, {1.0, 5.0, 2.0, 50.0});
  RecordingCallback callback;
  ASSERT_TRUE(smoothSpotGraph(graph, 3.0, 0.1, callback));
  EXPECT_TRUE(graph.neighbours[3].empty());
  EXPECT_DOUBLE_EQ(graph.neighbours[0].front().distance, 1.0);
  EXPECT_NEAR(graph.values[3](0), 50.0, 1e-9);
  for (const auto& v : graph.values) EXPECT_TRUE(std::isfinite(v(0)));
}

TEST(SmoothSpotGraph, StopsWhenProgressAsksTo) {
  SpotGraph graph = smoothRaster(std::vector<double>(25, 1.0));
  RecordingCallback callback;
  callback.setRule(RecordingCallback::atProgress(1));
  EXPECT_FALSE(smoothSpotGraph(graph, 3.0, 0.5, callback));
  EXPECT_EQ(smoothStatusLines(callback).back(), "status 4/8 Find normalization values");
}

}  // namespace
}  // namespace tavri::math::filtering
