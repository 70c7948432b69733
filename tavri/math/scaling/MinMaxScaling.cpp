/*
 * Finds each feature's smallest and largest value in one pass over the sample columns, then keeps
 * the minimum as offset and the spread as quotient.
 */
#include "tavri/math/scaling/MinMaxScaling.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <limits>
#include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::scaling {

bool MinMaxScaling::setFromMeanAndVariance(const boost::numeric::ublas::vector<double>&,
                                           const boost::numeric::ublas::vector<double>&) {
  return false;
}

void MinMaxScaling::fit(const SampleMatrix& samples) {
  if (samples.size2() <= 1) return;
  const std::size_t rows = samples.size1();
  // The bounds start at the opposite extremes so that the first number replaces both;
  // numeric_limits min() would be a tiny positive value and hide negative maxima.
  boost::numeric::ublas::vector<double> minimum(rows, std::numeric_limits<double>::max());
  boost::numeric::ublas::vector<double> maximum(rows, std::numeric_limits<double>::lowest());
  for (std::size_t j = 0; j < samples.size2(); ++j) {
    for (std::size_t i = 0; i < rows; ++i) {
      minimum[i] = std::min(minimum[i], samples(i, j));
      maximum[i] = std::max(maximum[i], samples(i, j));
    }
  }
  setOffset(minimum);
  // Values 2, 4 and 10 give offset 2 and quotient 8, so 4 scales to 0.25.
  setQuotient(maximum - minimum);
}

}  // namespace tavri::math::scaling
