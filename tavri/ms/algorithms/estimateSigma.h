#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <utility>

namespace tavri::ms::algorithms {

/// The Gaussian peak width (in bins) of a spectrum: the median of the widths of its highest
/// well-shaped peaks, 0 when no peak qualifies. Strict local maxima are visited from the
/// highest down; a peak whose right flank is more than symmetry times as long as its left one,
/// or less than 1 / symmetry of it, is rejected. The search stops with maxPeaks widths, or once
/// maxRejected peaks were rejected and minPeaks widths are known.
double estimateSigma(boost::numeric::ublas::vector<double> intensities, std::uint64_t maxPeaks, double symmetry,
                     std::uint64_t minPeaks, std::uint64_t maxRejected);

/// The width, from 0.75 in steps of 0.25, whose normalised Gaussian matches the peak at apex
/// best; 0 when the flanks are too short for any width. The peak's window (the left flank, the
/// apex and the right flank without its last sample) is normalised in place.
double estimatePeakSigma(boost::numeric::ublas::vector<double>& intensities, std::uint64_t apex,
                         const std::pair<std::uint32_t, std::uint32_t>& flanks);

/// The lengths (left, right) of the flanks of the peak at apex: the samples down to where the
/// signal starts to rise again, each at least 1.
std::pair<std::uint32_t, std::uint32_t> peakFlanks(const boost::numeric::ublas::vector<double>& intensities,
                                                   std::uint64_t apex);

}  // namespace tavri::ms::algorithms
