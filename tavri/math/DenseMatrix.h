#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector and the matrix; its users include <boost/numeric/ublas/vector.hpp> and <boost/numeric/ublas/matrix.hpp>
#include <cstddef>

#include "tavri/math/SampleMatrix.h"

namespace tavri::math {

/// Single-precision intensities, column-major: element (i, j) at i + j * rows.
using ColumnMajorFloatMatrix = boost::numeric::ublas::matrix<float, boost::numeric::ublas::column_major>;
/// Single-precision intensities, row-major: element (i, j) at i * columns + j. The project
/// storage reads and writes intensity blocks in this layout.
using RowMajorFloatMatrix = boost::numeric::ublas::matrix<float, boost::numeric::ublas::row_major>;

// Layout conversions. The destination is resized only when its shape differs; every
// element is overwritten.

/// destination = sourceᵀ (r × c gives c × r).
void transposeMatrix(const SampleMatrix& source, SampleMatrix& destination);
/// Same logical matrix (r × c), column-major memory order.
void toColumnMajor(const RowMajorFloatMatrix& source, ColumnMajorFloatMatrix& destination);
/// destination = sourceᵀ, both row-major (r × c gives c × r).
void transposeRowMajor(const RowMajorFloatMatrix& source, RowMajorFloatMatrix& destination);
/// destination = sourceᵀ as column-major c × r: the memory images coincide, so a plain copy.
void transposeToColumnMajor(const RowMajorFloatMatrix& source, ColumnMajorFloatMatrix& destination);

/// Changes the shape. With preserve the top-left block of min(old, new) rows and columns
/// keeps its (i, j) positions; every other element is undefined.
void resizeMatrix(SampleMatrix& matrix, std::size_t rows, std::size_t columns, bool preserve);
void resizeMatrix(ColumnMajorFloatMatrix& matrix, std::size_t rows, std::size_t columns, bool preserve);

/// result = alpha * op(a) * op(b) + beta * result, op being 'N' (as stored) or 'T'
/// (transposed). The result must already have the shape rows of op(a) × columns of op(b).
void gemm(char opA, char opB, double alpha, const SampleMatrix& a, const SampleMatrix& b, double beta,
          SampleMatrix& result);
/// result = a * b; the result must already have the shape rows of a × columns of b.
void multiply(const SampleMatrix& a, const SampleMatrix& b, SampleMatrix& result);

/// Singular value decomposition a = u * diag(sigma) * vt by divide and conquer. job is
/// LAPACK's: 'S' (thin: u m × min(m, n), vt min(m, n) × n), 'A', 'O' or 'N'. a is
/// overwritten; sigma (min(m, n) entries), u and vt must already be at least that large.
/// Returns LAPACK's status (0 on success), -101 when the workspace and -103 when the
/// integer workspace cannot be allocated.
int svd(char job, SampleMatrix& a, boost::numeric::ublas::vector<double>& sigma, SampleMatrix& u, SampleMatrix& vt);

/// Element-wise a * b, a / b and sqrt(a); the result has the shape of a.
SampleMatrix elementMultiply(const SampleMatrix& a, const SampleMatrix& b);
SampleMatrix elementDivide(const SampleMatrix& a, const SampleMatrix& b);
SampleMatrix elementSqrt(const SampleMatrix& a);

/// dimension 1: 1 × columns matrix of the column sums; dimension 2: rows × 1 of the row sums.
SampleMatrix sumAlong(const SampleMatrix& a, int dimension);

/// (rows * r) × (columns * c) matrix whose element (i, j) is a(i mod rows, j mod columns).
SampleMatrix repeatMatrix(const SampleMatrix& a, std::size_t r, std::size_t c);

}  // namespace tavri::math
