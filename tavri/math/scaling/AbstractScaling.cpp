/*
 * Applies (value - offset) / quotient feature by feature, where a matrix holds one feature per row
 * and one sample per column. The base learns nothing from data: its vectors come from the
 * constructor or the setters. The static helpers compute row statistics without touching the
 * stored vectors.
 */
#include "tavri/math/scaling/AbstractScaling.h"

#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::scaling {

AbstractScaling::AbstractScaling(const boost::numeric::ublas::vector<double>& offset,
                                 const boost::numeric::ublas::vector<double>& quotient)
    : offset_(offset), quotient_(quotient) {}

// Subtraction must come first: 10 with offset 4 and quotient 2 gives 3. A vector that is not empty
// needs an element for each one in the sample, as its size is not compared here.
void AbstractScaling::scale(boost::numeric::ublas::vector<double>& sample) const {
  if (!offset_.empty()) {
    for (std::size_t i = 0; i < sample.size(); ++i) sample[i] -= offset_[i];
  }
  if (!quotient_.empty()) {
    for (std::size_t i = 0; i < sample.size(); ++i) sample[i] /= quotient_[i];
  }
}

void AbstractScaling::scale(SampleMatrix& samples) const {
  for (std::size_t j = 0; j < samples.size2(); ++j) {
    for (std::size_t i = 0; i < samples.size1(); ++i) {
      double& value = samples(i, j);
      if (!offset_.empty()) value -= offset_[i];
      if (!quotient_.empty()) value /= quotient_[i];
    }
  }
}

// Ignores both arguments and leaves the stored vectors as they are.
bool AbstractScaling::setFromMeanAndVariance(const boost::numeric::ublas::vector<double>&,
                                             const boost::numeric::ublas::vector<double>&) {
  return true;
}

void AbstractScaling::fit(const SampleMatrix&) {}

// Zeros become 1, so a feature with quotient 0 passes through undivided instead of turning
// infinite or not a number. The constructor makes no such replacement.
void AbstractScaling::setQuotient(const boost::numeric::ublas::vector<double>& quotient) {
  quotient_ = quotient;
  for (double& value : quotient_) {
    if (value == 0.0) value = 1.0;
  }
}

void AbstractScaling::meanAndSampleVariance(const SampleMatrix& samples, boost::numeric::ublas::vector<double>& mean,
                                            boost::numeric::ublas::vector<double>& variance) {
  const std::size_t rows = samples.size1();
  const double c = static_cast<double>(samples.size2());
  boost::numeric::ublas::vector<double> sum(rows, 0.0);
  boost::numeric::ublas::vector<double> sumOfSquares(rows, 0.0);
  for (std::size_t j = 0; j < samples.size2(); ++j) {
    for (std::size_t i = 0; i < rows; ++i) {
      const double value = samples(i, j);
      sum[i] += value;
      sumOfSquares[i] += value * value;
    }
  }
  mean.resize(rows);
  variance.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    mean[i] = sum[i] / c;
    // For a row 1, 2, 3 the sums are 6 and 14, the mean is 2, and the variance is 14 / 2 - 3 / 2 *
    // 4 = 1.
    variance[i] = std::max(0.0, sumOfSquares[i] / (c - 1.0) - c / (c - 1.0) * mean[i] * mean[i]);
  }
}

// Needs at least one column; without any, 0 / 0 makes each mean not a number.
boost::numeric::ublas::vector<double> AbstractScaling::rowMean(const SampleMatrix& samples) {
  boost::numeric::ublas::vector<double> mean(samples.size1(), 0.0);
  for (std::size_t j = 0; j < samples.size2(); ++j) {
    for (std::size_t i = 0; i < samples.size1(); ++i) mean[i] += samples(i, j);
  }
  mean /= static_cast<double>(samples.size2());
  return mean;
}

}  // namespace tavri::math::scaling
