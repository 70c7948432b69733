#pragma once

#include <cstddef>
#include <vector>

#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::filtering {

/// The sparse approximation y ~ A x found by ompConvolution.
struct OmpResult {
  /// One coefficient per signal entry, zero outside the support; empty when the run was
  /// cancelled.
  boost::numeric::ublas::vector<double> coefficients;
  /// y - A x for the last fit (y when nothing was fitted).
  boost::numeric::ublas::vector<double> residual;
  /// The chosen shifts in the order in which they were chosen.
  std::vector<std::size_t> support;
};

}  // namespace tavri::math::filtering
