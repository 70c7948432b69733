/*
 * Uses the mean as offset and the variance as quotient, either as handed in or as computed from
 * the sample columns.
 */
#include "tavri/math/scaling/ParetoScaling.h"
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>


namespace tavri::math::scaling {

bool ParetoScaling::setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                                           const boost::numeric::ublas::vector<double>& variance) {
  setOffset(mean);
  setQuotient(variance);
  return true;
}

void ParetoScaling::fit(const SampleMatrix& samples) {
  if (samples.size2() <= 1) return;
  boost::numeric::ublas::vector<double> mean, variance;
  meanAndSampleVariance(samples, mean, variance);
  setOffset(mean);
  // With mean 10 and variance 4, a value of 18 scales to 2.
  setQuotient(variance);
}

}  // namespace tavri::math::scaling
