#pragma once

#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector and the matrix; its users include <boost/numeric/ublas/vector.hpp> and <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::tests {

/// A statistical test run bin by bin. Every group is a matrix with one row per sample and one
/// column per bin; the result holds the p-value of each bin, in column order, uncorrected for
/// multiple testing. Refused input raises std::invalid_argument.
class ITest {
public:
  virtual ~ITest() = default;
  virtual boost::numeric::ublas::vector<double> test(
      const std::vector<boost::numeric::ublas::matrix<double>>& groups) const = 0;
};

}  // namespace tavri::math::tests
