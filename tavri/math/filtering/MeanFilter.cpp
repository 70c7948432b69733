/*
 * Averages a signal with a running sum, and a spot graph channel by channel over each spot and its
 * neighbours. Both paths collect results in a scratch buffer and overwrite the input only at the
 * end, because later outputs still read unfiltered values.
 */
#include "tavri/math/filtering/MeanFilter.h"

#include <algorithm>
#include <vector>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/ScratchBuffer.h"

namespace tavri::math::filtering {

namespace {
struct MeanFilterOutputTag;
struct MeanFilterGraphTag;
}  // namespace

MeanFilter::MeanFilter(std::size_t window) {
  // A 0 would wrap the unsigned subtraction that gives right_.
  if (window == 0) {
    throw InvalidParameterException("The window of a mean filter must hold at least one entry");
  }
  // A window of 4 puts 2 entries before the centre and 1 after it; 5 puts 2 on each side.
  left_ = window / 2;
  right_ = window - 1 - window / 2;
}

void MeanFilter::apply(boost::numeric::ublas::vector<double>& signal) {
  const std::size_t n = signal.size();
  double* v = signal.data().begin();
  const double divisor = static_cast<double>(left_ + right_ + 1);
  // One running sum over the whole signal: one addition and one subtraction per entry.
  double sum = 0.0;
  // Preloads the first window except its last entry. For 3, 6, 9 and a window of 3 the sum runs 3,
  // then 9, 18, 15, giving 3, 6, 5.
  for (std::size_t i = 0; i < right_ && i < n; ++i) {
    sum += v[i];
  }
  std::vector<double>& out = scratchBuffer<MeanFilterOutputTag>(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + right_ < n) {
      sum += v[i + right_];
    }
    // Up to i == left_ nothing has left the window yet, and the index below would wrap.
    if (i > left_) {
      sum -= v[i - left_ - 1];
    }
    out[i] = sum / divisor;
  }
  std::copy(out.begin(), out.end(), v);
}

void MeanFilter::apply(SpotGraph& graph) {
  checkSpotGraph(graph);
  if (graph.values.empty()) {
    return;
  }
  const std::size_t spots = graph.values.size();
  const std::size_t channels = graph.values[0].size();
  // All spots are computed from the unfiltered values into one flat buffer, then copied back.
  std::vector<double>& out = scratchBuffer<MeanFilterGraphTag>(spots * channels);
  for (std::size_t i = 0; i < spots; ++i) {
    double* sum = out.data() + i * channels;
    const double* own = graph.values[i].data().begin();
    // Starting from the spot's own values keeps the divisor at 1 or more, so a spot without
    // neighbours is unchanged.
    std::copy(own, own + channels, sum);
    for (const Neighbour& neighbour : graph.neighbours[i]) {
      const double* other = graph.values[neighbour.index].data().begin();
      for (std::size_t c = 0; c < channels; ++c) {
        sum[c] += other[c];
      }
    }
    const auto count = static_cast<double>(graph.neighbours[i].size() + 1);
    for (std::size_t c = 0; c < channels; ++c) {
      sum[c] /= count;
    }
  }
  for (std::size_t i = 0; i < spots; ++i) {
    std::copy(out.data() + i * channels, out.data() + (i + 1) * channels, graph.values[i].data().begin());
  }
}

}  // namespace tavri::math::filtering
