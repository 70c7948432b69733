/*
 * Passes the spectrum to the median routine as a pointer and a length.
 */
#include "tavri/ms/algorithms/MedianNormalization.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/filtering/Median.h"

namespace tavri::ms::algorithms {

double MedianNormalization::norm(const boost::numeric::ublas::vector<double>& spectrum) const {
  // Must come first: &spectrum[0] below needs an element to point at.
  if (spectrum.empty()) {
    return 0.0;
  }
  return math::filtering::median(&spectrum[0], spectrum.size());
}

}  // namespace tavri::ms::algorithms
