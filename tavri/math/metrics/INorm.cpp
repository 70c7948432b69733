/*
 * Turns a norm into a distance by passing the entrywise difference to the virtual norm(), so a
 * derived class supplies only that.
 */
#include "tavri/math/metrics/INorm.h"
#include <boost/numeric/ublas/vector.hpp>


namespace tavri::math::metrics {

double INorm::distance(const boost::numeric::ublas::vector<double>& a,
                       const boost::numeric::ublas::vector<double>& b) const {
  boost::numeric::ublas::vector<double> difference(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) difference[i] = a[i] - b[i];
  return norm(difference);
}

}  // namespace tavri::math::metrics
