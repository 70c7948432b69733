#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the running sums

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/algorithms/MeanSpectrumData.h"

namespace tavri::ms::algorithms {

// Pooling a mean spectrum exactly from parts: per bin the running sum of the intensities, the
// running sum of their squares and the running maximum (starting at 0). A part is either the
// stored statistics of a set of spectra or one spectrum. All vectors have the part's length
// (InvalidParameterException otherwise).

/// Adds count × mean to sum and the part's sum of squares, (count - 1) × variance + count ×
/// mean², to squares (for a part of one spectrum its squared mean), and raises skyline to the
/// part's.
void addPooledPart(const MeanSpectrumData& part, boost::numeric::ublas::vector<double>& sum,
                   boost::numeric::ublas::vector<double>& squares, boost::numeric::ublas::vector<double>& skyline);

/// Adds one spectrum of bins intensities divided by its normalisation factor. A factor of 0
/// (a spectrum without intensity) adds nothing: the spectrum counts as zeros.
void addPooledSpectrum(const float* intensities, std::size_t bins, double factor,
                       boost::numeric::ublas::vector<double>& sum, boost::numeric::ublas::vector<double>& squares,
                       boost::numeric::ublas::vector<double>& skyline);

/// The statistics of a region's stored mean spectrum, standing for count spectra.
std::shared_ptr<MeanSpectrumData> storedMeanSpectrumData(const MeanSpectrum& meanSpectrum, std::uint64_t count);

/// Turns the sums over count spectra into the mean (sum / count) and the sample variance
/// (squares / (count - 1) - count / (count - 1) × mean²), in place. Fewer than two spectra
/// have variance 0; no spectra at all a mean of 0.
void finishPooling(std::uint64_t count, boost::numeric::ublas::vector<double>& sum,
                   boost::numeric::ublas::vector<double>& squares);

}  // namespace tavri::ms::algorithms
