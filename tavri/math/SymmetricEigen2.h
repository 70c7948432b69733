#pragma once

#include <array>

namespace tavri::math {

/// Eigenvalues and unit eigenvectors of a symmetric 2 × 2 matrix [[a00, a01], [a01, a11]],
/// by LAPACK's dsyev: the axes of a covariance matrix's ellipses.
struct SymmetricEigen2 {
  /// Throws InvalidParameterException "The matrix must hold finite numbers" for an entry that
  /// is infinite or not a number, and TavriException when LAPACK does not converge.
  static SymmetricEigen2 of(double a00, double a01, double a11);

  /// Ascending. Rounding may leave a tiny negative value for a positive semi-definite matrix.
  std::array<double, 2> values_{};
  /// vectors_[k] = (x, y) belongs to values_[k]; its sign is LAPACK's.
  std::array<std::array<double, 2>, 2> vectors_{};
};

}  // namespace tavri::math
