/*
 * Slides a fixed-width window over the spectrum and keeps each bin that is the first maximum of
 * its own window. The width is checked once, at construction, so the scan can rely on at least one
 * bin per window.
 */
#include "tavri/ms/algorithms/PeakSelectionLocMax.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"

namespace tavri::ms::algorithms {

PeakSelectionLocMax::PeakSelectionLocMax(std::uint64_t windowWidth) : windowWidth_(windowWidth) {
  if (windowWidth == 0) {
    throw InvalidParameterException("The local maximum window needs to be at least 1 wide.");
  }
}

std::set<std::uint64_t> PeakSelectionLocMax::selectPeaks(const boost::numeric::ublas::vector<double>& intensities,
                                                         Callback& callback) {
  const std::size_t n = intensities.size();
  const std::size_t half = windowWidth_ / 2;
  std::set<std::uint64_t> peaks;
  // With a width of 5 and 10 bins, half is 2 and i runs from 2 to 7. A spectrum too short for the
  // window gives no iteration and an empty set.
  for (std::size_t i = half; i + half < n; ++i) {
    const std::size_t begin = i - half;
    std::size_t top = begin;
    // A later value replaces the maximum only when strictly greater: the first one wins.
    for (std::size_t j = begin + 1; j < begin + windowWidth_; ++j) {
      // On a plateau only the left edge counts: for 1, 5, 5, 1 and a width of 3, bin 1 is a peak
      // and bin 2 is not.
      if (intensities(j) > intensities(top)) {
        top = j;
      }
    }
    if (top == i) {
      peaks.insert(peaks.end(), i);
    }
    if (callback.isCancelled()) {
      return peaks;
    }
  }
  callback.finished();
  return peaks;
}

}  // namespace tavri::ms::algorithms
