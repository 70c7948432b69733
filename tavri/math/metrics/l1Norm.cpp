/*
 * Adds up the magnitudes of the entries: 3 and -4 give 7, an empty vector 0.
 */
#include "tavri/math/metrics/l1Norm.h"

#include <cmath>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::metrics {

double l1Norm::norm(const boost::numeric::ublas::vector<double>& x) const {
  double sum = 0.0;
  for (double value : x) sum += std::abs(value);
  return sum;
}

}  // namespace tavri::math::metrics
