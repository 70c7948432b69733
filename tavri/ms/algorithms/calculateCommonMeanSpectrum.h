#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::algorithms {

/// The mean spectrum over the union of the regions' spots, each spot counted once, under the
/// normalisation (none when empty): mean, sample variance and maximum per bin of the global
/// mass axis. A region that shares no spot with a region before it contributes its stored
/// mean spectrum (calculated first when missing); the other spots are read in blocks of up to
/// 16 consecutive spots and divided by their normalisation factor, where a factor of 0 (a spot
/// without intensity) counts as a spectrum of zeros.
///
/// Reports "Calculating mean spectra", progress every 32 spots and finished. When cancelled
/// (also while a region's mean spectra are calculated) it returns at once and the results hold
/// partial sums.
void calculateCommonMeanSpectrum(const std::vector<std::shared_ptr<AbstractRegion>>& regions,
                                 const std::shared_ptr<Normalization>& normalization,
                                 const std::shared_ptr<SpectraGroup>& spectraGroup,
                                 boost::numeric::ublas::vector<double>& intensities,
                                 boost::numeric::ublas::vector<double>& variances,
                                 boost::numeric::ublas::vector<double>& skyline, Callback& callback);

}  // namespace tavri::ms::algorithms
