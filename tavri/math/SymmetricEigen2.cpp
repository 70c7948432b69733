/*
 * Checks the three distinct entries, lets LAPACK decompose a local copy in place, and copies the
 * eigenvalues and eigenvectors into the result.
 */
#include "tavri/math/SymmetricEigen2.h"

#include <lapacke.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"

namespace tavri::math {

SymmetricEigen2 SymmetricEigen2::of(double a00, double a01, double a11) {
  if (!std::isfinite(a00) || !std::isfinite(a01) || !std::isfinite(a11)) {
    throw InvalidParameterException("The matrix must hold finite numbers");
  }
  constexpr lapack_int order = 2;
  // Column-major; dsyev reads the upper triangle and leaves the eigenvectors as columns.
  double matrix[order * order] = {a00, a01, a01, a11};
  double values[order] = {0.0, 0.0};
  // The _work variant leaves the workspace to the caller; dsyev needs at least 3 * order - 1 = 5
  // doubles, and this gives 68.
  std::vector<double> work(34 * order);
  const lapack_int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', order, matrix, order, values, work.data(),
                                             static_cast<lapack_int>(work.size()));
  if (info != 0) throw TavriException("The eigen decomposition failed (LAPACK info " + std::to_string(info) + ")");
  SymmetricEigen2 result;
  for (int k = 0; k < order; ++k) {
    result.values_[k] = values[k];
    // Column k starts at k * order, so eigenvector 1 is read from elements 2 and 3.
    result.vectors_[k] = {matrix[k * order], matrix[k * order + 1]};
  }
  return result;
}

}  // namespace tavri::math
