#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <set>
#include <vector>

namespace tavri::ms::algorithms {

/// The peaks of a mean spectrum that carry a large enough weight (a correlation or a
/// discrimination score per bin): the bins that hold the first maximum of themselves and their
/// two neighbours, whose weight is strictly above the threshold; of those at most maxPeaks, the
/// ones of the largest weights (ties by lower bin). Peaks of equal weight are all kept while
/// the limit allows. One weight per bin (InvalidParameterException otherwise); a NaN weight
/// never qualifies.
std::set<std::uint64_t> selectWeightedPeaks(const boost::numeric::ublas::vector<double>& meanIntensities,
                                            const std::vector<double>& weights, double threshold,
                                            std::uint64_t maxPeaks);

}  // namespace tavri::ms::algorithms
