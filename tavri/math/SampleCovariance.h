#pragma once

#include <vector>

namespace tavri::math {

/// The means and the unbiased sample covariance matrix (divided by n − 1) of paired samples
/// (x[i], y[i]): the spread of a point cloud, from which its confidence ellipses are drawn.
struct SampleCovariance {
  /// Two passes (means first), so that a cloud far from the origin keeps its small spread.
  /// Throws InvalidParameterException "The vectors must have the same size" when the lengths
  /// differ and "The vectors must have at least 2 entries" for fewer than two pairs.
  static SampleCovariance of(const std::vector<double>& x, const std::vector<double>& y);

  double meanX_ = 0.0;
  double meanY_ = 0.0;
  double xx_ = 0.0;
  double xy_ = 0.0;
  double yy_ = 0.0;
};

}  // namespace tavri::math
