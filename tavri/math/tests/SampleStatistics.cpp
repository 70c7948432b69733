/*
 * Computes count, mean and variance of one matrix column in a single pass, without storing the
 * values or summing large squares.
 */
#include "tavri/math/tests/SampleStatistics.h"

#include <limits>
#include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::tests {

SampleStatistics SampleStatistics::ofColumn(const boost::numeric::ublas::matrix<double>& group, std::size_t column) {
  SampleStatistics statistics;
  double squares = 0.0;
  for (std::size_t row = 0; row < group.size1(); ++row) {
    const double x = group(row, column);
    ++statistics.count_;
    const double delta = x - statistics.mean_;
    statistics.mean_ += delta / static_cast<double>(statistics.count_);
    // One factor uses the old mean and the other the new one: for 2 and 4 the second step adds 2 *
    // 1, giving mean 3 and variance 2 / 1 = 2.
    squares += delta * (x - statistics.mean_);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (statistics.count_ == 0) statistics.mean_ = nan;
  statistics.variance_ = statistics.count_ < 2 ? nan : squares / static_cast<double>(statistics.count_ - 1);
  return statistics;
}

}  // namespace tavri::math::tests
