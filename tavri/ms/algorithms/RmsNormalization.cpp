/*
 * Gets the root mean square from the Euclidean norm, dividing it by the root of the length.
 */
#include "tavri/ms/algorithms/RmsNormalization.h"

#include <cmath>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::ms::algorithms {

double RmsNormalization::norm(const boost::numeric::ublas::vector<double>& spectrum) const {
  // Without this, an empty spectrum would divide 0 by 0.
  if (spectrum.empty()) {
    return 0.0;
  }
  return l2Norm_.norm(spectrum) / std::sqrt(static_cast<double>(spectrum.size()));
}

}  // namespace tavri::ms::algorithms
