/*
 * Narrows the local maxima of a mean spectrum to the bins with the best weights: the maxima are
 * found first, filtered by the threshold, ranked by weight, cut to the limit and returned in bin
 * order again.
 */
#include "tavri/ms/algorithms/selectWeightedPeaks.h"

#include <algorithm>
#include <string>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/algorithms/PeakSelectionLocMax.h"

namespace tavri::ms::algorithms {

std::set<std::uint64_t> selectWeightedPeaks(const boost::numeric::ublas::vector<double>& meanIntensities,
                                            const std::vector<double>& weights, double threshold,
                                            std::uint64_t maxPeaks) {
  // The lambdas below index weights by bin without a bounds check and depend on this.
  if (weights.size() != meanIntensities.size()) {
    throw InvalidParameterException("Expected one weight per bin: " + std::to_string(weights.size()) +
                                    " weights for " + std::to_string(meanIntensities.size()) + " bins.");
  }
  NoCallback callback;
  const std::set<std::uint64_t> candidates = PeakSelectionLocMax(3).selectPeaks(meanIntensities, callback);
  std::vector<std::uint64_t> kept;
  // Filtering also removes NaN weights, which would break the ordering the sort needs.
  std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept),
               [&](std::uint64_t bin) { return weights[bin] > threshold; });
  // The largest weights are the peaks that matter; a stable sort leaves equal weights in bin order.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](std::uint64_t a, std::uint64_t b) { return weights[a] > weights[b]; });
  if (kept.size() > maxPeaks) {
    // Weights 0.9, 0.5 and 0.9 at bins 4, 10 and 20 with a limit of 2 leave bins 4 and 20.
    kept.resize(maxPeaks);
  }
  return std::set<std::uint64_t>(kept.begin(), kept.end());
}

}  // namespace tavri::ms::algorithms
