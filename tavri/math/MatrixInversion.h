#pragma once

#include "tavri/math/SampleMatrix.h"

namespace tavri::math {

/// Inverse of a square matrix by LU factorisation with partial pivoting.
/// Throws TavriException "Cannot calculate inverse matrix." for an exactly zero pivot.
SampleMatrix invertMatrix(const SampleMatrix& a);

/// For an m × n matrix with m >= n: an m × m matrix whose first n rows hold the
/// minimum-norm least-squares solution X of a X = I (the pseudo-inverse); the remaining
/// rows hold the solver's residual information. Singular values below machine precision
/// count as zero, so a singular matrix has one. Throws TavriException
/// "Cannot calculate inverse matrix." when the decomposition does not converge.
SampleMatrix pseudoInvertMatrix(const SampleMatrix& a);

}  // namespace tavri::math
