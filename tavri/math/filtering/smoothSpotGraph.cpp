/*
 * Smooths a spot graph in place with a median filter followed by total-variation denoising. Two
 * neighbour searches run before any value changes, and their lists are put into the graph in turn,
 * because the filters are handed nothing but the graph. Between the filters the values and the
 * neighbour distances are brought to a common scale, and afterwards only the values are scaled
 * back.
 */
#include "tavri/math/filtering/smoothSpotGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tavri/ForwardCallback.h"
#include "tavri/math/filtering/Chambolle.h"
#include "tavri/math/filtering/MedianFilter.h"
#include "tavri/math/filtering/NeighbourSearch.h"
#include "tavri/math/metrics/l1Norm.h"

namespace tavri::math::filtering {

namespace {

constexpr std::uint64_t kSmoothSpotGraphLastStep = 8;
constexpr std::size_t kSmoothSpotGraphIterations = 10;

// Reports progress every p spots (p = min(n / 100, 100) + 1); false when asked to stop.
class SmoothSpotGraphProgress {
public:
  // The fraction is cut off before 1 is added, so the interval is never 0: 50 spots give 1, 1000
  // give 11, and 10000 or more give 101.
  SmoothSpotGraphProgress(Callback& callback, std::size_t n)
      : callback_(callback),
        n_(n),
        interval_(static_cast<std::size_t>(std::min(static_cast<double>(n) / 100.0, 100.0)) + 1) {}

  bool keepGoing(std::size_t i) {
    return i % interval_ != 0 || !callback_.progress(100.0 * static_cast<double>(i) / static_cast<double>(n_));
  }

private:
  Callback& callback_;
  std::size_t n_;
  std::size_t interval_;
};

// Planar when every spot has exactly the first spot's z (a NaN differs from everything).
bool smoothSpotGraphIsPlanar(const std::vector<std::array<double, 3>>& positions) {
  return std::all_of(positions.begin(), positions.end(),
                     [&](const std::array<double, 3>& p) { return p[2] == positions.front()[2]; });
}

std::vector<std::vector<Neighbour>> smoothSpotGraphNeighbours(const SpotGraph& graph, double radius,
                                                              std::size_t count, Callback& callback) {
  // The search refuses such a radius (NaN included), so one empty list per spot stands in for its
  // result.
  if (!(radius > 0.0)) return std::vector<std::vector<Neighbour>>(graph.values.size());
  // The search keeps a reference to the metric, so the metric is declared first and destroyed
  // last.
  const metrics::l1Norm metric;
  ForwardCallback forward(callback, static_cast<std::int32_t>(kSmoothSpotGraphLastStep), 2);
  NeighbourSearch search(metric, radius, count);
  search.findNeighbours(graph.positions, forward);
  return search.getNeighbours();
}

}  // namespace

bool smoothSpotGraph(SpotGraph& graph, double radius, double lambda, Callback& callback) {
  const std::size_t n = graph.values.size();
  if (n == 0) return true;
  SmoothSpotGraphProgress progress(callback, n);

  callback.status(2, kSmoothSpotGraphLastStep, "Calculating neighborhood relations");
  const bool planar = smoothSpotGraphIsPlanar(graph.positions);
  auto nearest = smoothSpotGraphNeighbours(graph, radius, planar ? 4 : 6, callback);
  // A cancelled search leaves empty lists for the spots it did not reach. Returning here keeps
  // them out of the graph, which is still unchanged.
  if (callback.isCancelled()) return false;
  auto wide = smoothSpotGraphNeighbours(graph, radius, planar ? 8 : 26, callback);
  if (callback.isCancelled()) return false;

  callback.status(3, kSmoothSpotGraphLastStep, "Median filtering");
  graph.neighbours = std::move(wide);
  MedianFilter().apply(graph);
  graph.neighbours = std::move(nearest);

  callback.status(4, kSmoothSpotGraphLastStep, "Find normalization values");
  double low = 1e100;
  double high = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!progress.keepGoing(i)) return false;
    for (const double v : graph.values[i]) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  // Values from 10 to 60 give a scale of 5.1: 35 becomes 127.5, and the last loop turns it back
  // into 35.
  const double scale = 255.0 / (high - low);
  // All values equal: nothing to denoise, and the scale would turn every value into NaN.
  if (!std::isfinite(scale)) return true;

  callback.status(5, kSmoothSpotGraphLastStep, "Normalizing intensities");
  for (std::size_t i = 0; i < n; ++i) {
    if (!progress.keepGoing(i)) return false;
    for (double& v : graph.values[i]) v = (v - low) * scale;
  }

  callback.status(6, kSmoothSpotGraphLastStep, "Normalizing spatial coordinates");
  // Spots without a neighbour within the radius have no nearest distance: they stay out.
  double sum = 0.0;
  std::size_t counted = 0;
  for (const auto& neighbours : graph.neighbours) {
    if (neighbours.empty()) continue;
    // The lists are ordered by distance, so the front entry is the nearest. Nearest distances of 2
    // and 4 give a mean of 3, and a distance of 6 then becomes 2.
    sum += neighbours.front().distance;
    ++counted;
  }
  const double meanDistance = counted > 0 ? sum / static_cast<double>(counted) : 0.0;
  if (meanDistance > 0.0) {
    for (auto& neighbours : graph.neighbours) {
      for (Neighbour& neighbour : neighbours) neighbour.distance /= meanDistance;
    }
  }

  callback.status(7, kSmoothSpotGraphLastStep, "Running Chambolle channel by channel");
  if (meanDistance > 0.0 && lambda > 0.0) Chambolle(lambda, kSmoothSpotGraphIterations).apply(graph);

  callback.status(8, kSmoothSpotGraphLastStep, "De-Normalizing intensities");
  // Stopping in this loop leaves the spots before i in their original units and the others on the
  // 0..255 scale.
  for (std::size_t i = 0; i < n; ++i) {
    if (!progress.keepGoing(i)) return false;
    for (double& v : graph.values[i]) v = v / scale + low;
  }
  return true;
}

}  // namespace tavri::math::filtering
