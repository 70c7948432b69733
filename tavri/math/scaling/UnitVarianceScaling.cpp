/*
 * Stores the mean as offset and the square root of the variance as quotient, for given statistics
 * as well as for fitted samples.
 */
#include "tavri/math/scaling/UnitVarianceScaling.h"

#include <cmath>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::scaling {

bool UnitVarianceScaling::setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                                                 const boost::numeric::ublas::vector<double>& variance) {
  boost::numeric::ublas::vector<double> quotient(variance.size());
  // The caller's variance may be zero or negative, so the root is taken of positive values and the
  // rest get quotient 1: 9 gives 3, -1 gives 1.
  for (std::size_t i = 0; i < variance.size(); ++i) quotient[i] = variance[i] <= 0.0 ? 1.0 : std::sqrt(variance[i]);
  setOffset(mean);
  setQuotient(quotient);
  return true;
}

void UnitVarianceScaling::fit(const SampleMatrix& samples) {
  if (samples.size2() <= 1) return;
  boost::numeric::ublas::vector<double> mean, variance;
  meanAndSampleVariance(samples, mean, variance);
  // From here on the vector holds standard deviations; a 0 stays 0 and setQuotient turns it into
  // 1.
  for (double& value : variance) value = std::sqrt(value);
  setOffset(mean);
  setQuotient(variance);
}

}  // namespace tavri::math::scaling
