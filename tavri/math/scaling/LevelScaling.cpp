/*
 * Sets the quotient alone, from a mean that is handed in or computed over the sample columns.
 */
#include "tavri/math/scaling/LevelScaling.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::scaling {

bool LevelScaling::setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                                          const boost::numeric::ublas::vector<double>&) {
  setQuotient(mean);
  return true;
}

void LevelScaling::fit(const SampleMatrix& samples) {
  if (samples.size2() <= 1) return;
  // Samples are columns, so the row mean holds one value per feature; a feature with mean 4 turns
  // 6 into 1.5.
  setQuotient(rowMean(samples));
}

}  // namespace tavri::math::scaling
