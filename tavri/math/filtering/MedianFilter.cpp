/*
 * Replaces entries by the median of their surroundings, for signals and images under a mask and
 * for spot graphs over neighbours. Signals and images are padded into a copy first; mask offsets
 * then pick each window from that copy while results go straight into the input. A signal whose
 * mask has no gaps and whose padded values hold no NaN takes a sorted sliding window; everything
 * else selects the median afresh per output.
 */
#include "tavri/math/filtering/MedianFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/MaskOffsets.h"
#include "tavri/math/filtering/Median.h"
#include "tavri/math/filtering/ScratchBuffer.h"

namespace tavri::math::filtering {

namespace {

struct MedianFilterPaddedTag;
struct MedianFilterWindowTag;
struct MedianFilterGraphTag;

// Needs at least one value, since an empty vector would take the even branch and index before the
// start.
double medianFilterMiddle(const std::vector<double>& sorted) {
  const std::size_t count = sorted.size();
  return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
}

// Moving median over a contiguous window of `count` padded entries, keeping the window sorted:
// each step replaces the leaving value by the entering one and shifts it into place. Gives the
// values of the selection (the same middle elements, the same mean of two) at a fraction of
// its cost. Values must be comparable (no NaN).
void medianFilterSlidingWindow(const double* in, std::size_t n, std::size_t count, double* out) {
  // The middle is taken from sorted.size(), so the buffer must hold exactly count entries.
  std::vector<double>& sorted = scratchBuffer<MedianFilterWindowTag>(count);
  std::copy(in, in + count, sorted.begin());
  std::sort(sorted.begin(), sorted.end());
  out[0] = medianFilterMiddle(sorted);
  for (std::size_t i = 1; i < n; ++i) {
    const double leaving = in[i - 1];
    // The last step reads in[n - 2 + count], so the input must hold n - 1 + count entries.
    const double entering = in[i - 1 + count];
    // The leaving value is certain to be in the window, so this finds its first copy. With 2, 5,
    // 9, leaving 5 and entering 10, p starts at 1, 9 moves down, and the result is 2, 9, 10.
    auto p = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), leaving) - sorted.begin());
    if (leaving < entering) {
      while (p + 1 < count && sorted[p + 1] < entering) {
        sorted[p] = sorted[p + 1];
        ++p;
      }
    } else {
      while (p > 0 && sorted[p - 1] > entering) {
        sorted[p] = sorted[p - 1];
        --p;
      }
    }
    sorted[p] = entering;
    out[i] = medianFilterMiddle(sorted);
  }
}

}  // namespace

MedianFilter::MedianFilter() : IMaskMatrixFilter<bool>(REPLICATE), IMaskVectorFilter<bool>(REPLICATE) {}

void MedianFilter::apply(boost::numeric::ublas::vector<double>& signal) {
  // Each mask base has its own mask and border mode, so the base must be named.
  const auto& mask = IMaskVectorFilter<bool>::mask_;
  const std::vector<std::size_t> offsets = maskOffsets(mask);
  if (offsets.empty()) {
    return;
  }
  std::vector<double>& padded = scratchBuffer<MedianFilterPaddedTag>(0);
  padVector(signal, mask.size(), IMaskVectorFilter<bool>::borderMode_, padded);
  const double* in = padded.data();
  double* out = signal.data().begin();
  // Offsets increase strictly, so span equals count only without gaps: 1, 2, 3 spans 3, but 0, 2
  // spans 3 with 2 entries.
  const bool contiguous = offsets.back() - offsets.front() + 1 == offsets.size();
  // A NaN would break the ordering that the sort and the binary search rely on.
  const bool comparable = std::none_of(padded.begin(), padded.end(), [](double value) { return std::isnan(value); });
  // The sliding window writes out[0] unconditionally, so an empty signal must not reach it.
  if (contiguous && comparable && !signal.empty()) {
    // Starting at the first offset skips leading false mask elements.
    medianFilterSlidingWindow(in + offsets.front(), signal.size(), offsets.size(), out);
    return;
  }
  std::vector<double> window(offsets.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      // The window is refilled for each output because medianInPlace may reorder it.
      window[k] = in[i + offsets[k]];
    }
    out[i] = medianInPlace(window.data(), window.size());
  }
}

void MedianFilter::apply(boost::numeric::ublas::matrix<double>& image) {
  const auto& mask = IMaskMatrixFilter<bool>::mask_;
  const boost::numeric::ublas::matrix<double> padded = IMaskMatrixFilter<bool>::pad(image);
  const std::size_t paddedColumns = padded.size2();
  const std::vector<std::size_t> offsets = maskOffsets(mask, paddedColumns);
  if (offsets.empty()) {
    return;
  }
  const double* in = padded.data().begin();
  double* out = image.data().begin();
  std::vector<double> window(offsets.size());
  for (std::size_t i = 0; i < image.size1(); ++i) {
    for (std::size_t j = 0; j < image.size2(); ++j) {
      // With 7 padded columns, output (2, 3) has its origin at 17; mask element (1, 2) has offset
      // 9 and so reads entry 26, which is padded (3, 5).
      const double* origin = in + i * paddedColumns + j;
      for (std::size_t k = 0; k < offsets.size(); ++k) {
        window[k] = origin[offsets[k]];
      }
      *out++ = medianInPlace(window.data(), window.size());
    }
  }
}

void MedianFilter::apply(SpotGraph& graph) {
  checkSpotGraph(graph);
  if (graph.values.empty()) {
    return;
  }
  const std::size_t spots = graph.values.size();
  const std::size_t channels = graph.values[0].size();
  // All spots are computed from the unfiltered values into one flat buffer, then copied back.
  std::vector<double>& out = scratchBuffer<MedianFilterGraphTag>(spots * channels);
  std::vector<double> window;
  for (std::size_t i = 0; i < spots; ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      window.clear();
      // The own value keeps the window from being empty, which medianInPlace refuses. An own value
      // of 1 with a single neighbour at 4 gives 2.5.
      window.push_back(graph.values[i](c));
      for (const Neighbour& neighbour : graph.neighbours[i]) {
        window.push_back(graph.values[neighbour.index](c));
      }
      out[i * channels + c] = medianInPlace(window.data(), window.size());
    }
  }
  for (std::size_t i = 0; i < spots; ++i) {
    std::copy(out.data() + i * channels, out.data() + (i + 1) * channels, graph.values[i].data().begin());
  }
}

}  // namespace tavri::math::filtering
