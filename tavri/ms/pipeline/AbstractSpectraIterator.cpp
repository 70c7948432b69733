/*
 * Supplies the defaults for iterators that neither write spectra directly nor jump to a position.
 */
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>

namespace tavri::ms::pipeline {

std::size_t AbstractSpectraIterator::writeCurrentSpectrum(double* destination, std::size_t capacity) const {
  const boost::numeric::ublas::vector<double>& spectrum = currentSpectrum();
  // A result above `capacity` tells the caller that `destination` is untouched, as 5 for room of
  // 4.
  if (spectrum.size() <= capacity) std::copy(spectrum.begin(), spectrum.end(), destination);
  return spectrum.size();
}

std::unique_ptr<AbstractSpectraIterator> AbstractSpectraIterator::cloneAt(std::size_t) const { return nullptr; }

}  // namespace tavri::ms::pipeline
