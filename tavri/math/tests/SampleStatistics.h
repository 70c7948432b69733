#pragma once

#include <cstddef>

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::tests {

/// Mean, unbiased sample variance and number of samples of one group in one bin.
struct SampleStatistics {
  /// One pass over the rows of the column (Welford's update: a constant column gives exactly
  /// its value and a variance of 0). One sample gives a variance that is not a number.
  static SampleStatistics ofColumn(const boost::numeric::ublas::matrix<double>& group, std::size_t column);

  double mean_ = 0.0;
  double variance_ = 0.0;
  std::size_t count_ = 0;
};

}  // namespace tavri::math::tests
