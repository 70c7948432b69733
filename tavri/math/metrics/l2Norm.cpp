/*
 * Takes the root of the summed squares: 3 and -4 give 5, an empty vector 0.
 */
#include "tavri/math/metrics/l2Norm.h"

#include <cmath>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::metrics {

double l2Norm::norm(const boost::numeric::ublas::vector<double>& x) const {
  double sum = 0.0;
  for (double value : x) sum += value * value;
  return std::sqrt(sum);
}

}  // namespace tavri::math::metrics
