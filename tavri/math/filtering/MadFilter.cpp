/*
 * Replaces each signal entry by the median absolute deviation of its neighbourhood. A median
 * filter first runs on a copy of the signal, then each window's deviations are taken from the
 * median at its own centre entry i, not from each neighbour's median.
 */
#include "tavri/math/filtering/MadFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavri/math/filtering/Median.h"
#include "tavri/math/filtering/MedianFilter.h"
#include "tavri/math/filtering/ScratchBuffer.h"

namespace tavri::math::filtering {

namespace {
struct MadFilterOutputTag;
}  // namespace

MadFilter::MadFilter(std::size_t window) : window_(window) {}

void MadFilter::apply(boost::numeric::ublas::vector<double>& signal) {
  const std::size_t n = signal.size();
  if (n == 0) {
    return;
  }
  // The window is cut to the signal length but never below 2, so a single entry still gets a
  // window of 2.
  const std::size_t w = std::max<std::size_t>(std::min(window_, n), 2);

  MedianFilter medianFilter;
  medianFilter.setMask(boost::numeric::ublas::vector<bool>(w, true));
  // Reused between calls like the other working buffers.
  thread_local boost::numeric::ublas::vector<double> medians;
  medians = signal;
  medianFilter.apply(medians);

  // The deviation window matches the median window for odd w and lies one entry later for
  // even w.
  const auto before = static_cast<std::ptrdiff_t>(w / 2) - (w % 2 == 0 ? 1 : 0);
  const double* v = signal.data().begin();
  const double* m = medians.data().begin();
  // Results wait in a separate buffer because later windows still read the unfiltered signal.
  std::vector<double>& out = scratchBuffer<MadFilterOutputTag>(n);
  std::vector<double> deviations(w);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < w; ++j) {
      const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i + j) - before;
      // Positions outside the signal count as deviation 0: with w = 5 and i = 0, the first two do.
      deviations[j] = (k >= 0 && k < static_cast<std::ptrdiff_t>(n)) ? std::abs(v[k] - m[i]) : 0.0;
    }
    out[i] = medianInPlace(deviations.data(), w);
  }
  std::copy(out.begin(), out.end(), signal.data().begin());
}

}  // namespace tavri::math::filtering
