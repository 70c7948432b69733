/*
 * Computes one minus the Pearson correlation from sums centred on the means, settling equal and
 * constant vectors before the division.
 */
#include "tavri/math/metrics/CorrelationDistance.h"

#include <algorithm>
#include <cmath>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::metrics {

double CorrelationDistance::distance(const boost::numeric::ublas::vector<double>& x,
                                     const boost::numeric::ublas::vector<double>& y) const {
  const std::size_t n = x.size();
  double sumX = 0.0;
  double sumY = 0.0;
  for (double value : x) sumX += value;
  for (double value : y) sumY += value;
  const double meanX = sumX / static_cast<double>(x.size());
  const double meanY = sumY / static_cast<double>(y.size());
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  bool equal = true;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = x[i] - meanX;
    const double dy = y[i] - meanY;
    syy += dy * dy;
    sxy += dy * dx;
    sxx += dx * dx;
    equal = equal && x[i] == y[i];
  }
  // Rounding could give identical vectors a tiny non-zero distance. Empty vectors also end here,
  // while a NaN entry equals nothing and goes on.
  if (equal) return 0.0;
  if (sxx == 0.0 && syy == 0.0) return 0.0;
  if (sxx == 0.0 || syy == 0.0) return 2.0;
  const double r = sxy / (std::sqrt(syy) * std::sqrt(sxx));
  const double result = 1.0 - r;
  // Rounding can lift r just above 1, hence the clamp; max(0.0, NaN) would yield 0, so NaN is
  // passed through first.
  return std::isnan(result) ? result : std::max(0.0, result);
}

}  // namespace tavri::math::metrics
