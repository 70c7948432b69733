#include "tavri/math/MatrixInversion.h"

#include <lapacke.h>

#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/math/BlasIndex.h"

namespace tavri::math {

namespace {

const char* const kMatrixInversionFailure = "Cannot calculate inverse matrix.";

SampleMatrix matrixInversionIdentity(std::size_t n) {
  return SampleMatrix(boost::numeric::ublas::identity_matrix<double>(n));
}

}  // namespace

SampleMatrix invertMatrix(const SampleMatrix& a) {
  const std::size_t n = a.size1();
  if (a.size2() != n) {
    throw InvalidParameterException("Only a square matrix can be inverted, not " + std::to_string(n) + " x " +
                                    std::to_string(a.size2()) + ".");
  }
  SampleMatrix inverse = matrixInversionIdentity(n);
  if (n == 0) return inverse;
  SampleMatrix work = a;
  std::vector<lapack_int> pivots(n);
  const lapack_int info =
      LAPACKE_dgesv_work(LAPACK_COL_MAJOR, toBlasIndex(n), toBlasIndex(inverse.size2()), work.data().begin(),
                         leadingDimension(n), pivots.data(), inverse.data().begin(), leadingDimension(inverse.size1()));
  // A positive info is an exactly zero pivot: the matrix is singular.
  if (info > 0) throw TavriException(kMatrixInversionFailure);
  return inverse;
}

SampleMatrix pseudoInvertMatrix(const SampleMatrix& a) {
  const std::size_t m = a.size1();
  const std::size_t n = a.size2();
  // The solution has n rows and must fit into the m × m right-hand side.
  if (m < n) {
    throw InvalidParameterException("A least-squares inverse needs at least as many rows as columns, not " +
                                    std::to_string(m) + " x " + std::to_string(n) + ".");
  }
  SampleMatrix solution = matrixInversionIdentity(m);
  if (m == 0 || n == 0) return solution;
  SampleMatrix work = a;
  std::vector<double> singularValues(std::max<std::size_t>(1, std::min(m, n)));
  const double machinePrecisionCutOff = -1.0;
  lapack_int rank = 0;
  const lapack_int rows = toBlasIndex(m);
  const lapack_int columns = toBlasIndex(n);
  const lapack_int ld = leadingDimension(m);

  // The query answers the optimal real workspace and LAPACK's minimum integer workspace,
  // 3 * min(m, n) * NLVL + 11 * min(m, n) with NLVL from its own ILAENV crossover size.
  double optimalSize = 0.0;
  lapack_int minimalIntegerSize = 0;
  lapack_int info =
      LAPACKE_dgelsd_work(LAPACK_COL_MAJOR, rows, columns, rows, work.data().begin(), ld, solution.data().begin(), ld,
                          singularValues.data(), machinePrecisionCutOff, &rank, &optimalSize, -1, &minimalIntegerSize);
  if (info > 0) throw TavriException(kMatrixInversionFailure);
  std::vector<double> realWorkspace(std::max<std::size_t>(1, static_cast<std::size_t>(optimalSize)));
  std::vector<lapack_int> integerWorkspace(std::max<lapack_int>(1, minimalIntegerSize));

  info = LAPACKE_dgelsd_work(LAPACK_COL_MAJOR, rows, columns, rows, work.data().begin(), ld, solution.data().begin(),
                             ld, singularValues.data(), machinePrecisionCutOff, &rank, realWorkspace.data(),
                             toBlasIndex(realWorkspace.size()), integerWorkspace.data());
  // A positive info: the singular value decomposition did not converge.
  if (info > 0) throw TavriException(kMatrixInversionFailure);
  return solution;
}

}  // namespace tavri::math
