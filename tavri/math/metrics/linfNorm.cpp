/*
 * Scans the vector once for its largest magnitude, so (-3, 2) gives 3 and an infinite entry gives
 * infinity.
 */
#include "tavri/math/metrics/linfNorm.h"

#include <cmath>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::metrics {

double linfNorm::norm(const boost::numeric::ublas::vector<double>& x) const {
  double largest = 0.0;
  for (double value : x) {
    if (std::abs(value) > largest) largest = std::abs(value);
  }
  return largest;
}

}  // namespace tavri::math::metrics
