/*
 * Wraps CBLAS and LAPACKE for dense matrices: transposes, products and singular value
 * decomposition, with element-wise and summing helpers as plain loops. The layout conversions rest
 * on one fact: a row-major matrix and the column-major form of its transpose have the same memory
 * image. Sizes go through toBlasIndex() before they reach the libraries. The transposing functions
 * reshape their destination, while gemm() and svd() need outputs that already have a fitting
 * shape.
 */
#include "tavri/math/DenseMatrix.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/math/BlasIndex.h"

namespace tavri::math {

namespace {

template <typename Matrix>
void reshapeDenseMatrix(Matrix& matrix, std::size_t rows, std::size_t columns) {
  // An unchanged shape keeps its storage, so repeated calls do not reallocate. Old contents are
  // not preserved, which suits destinations that are overwritten in full.
  if (matrix.size1() != rows || matrix.size2() != columns) matrix.resize(rows, columns, false);
}

template <typename Matrix>
std::size_t denseMatrixElements(const Matrix& matrix) {
  return matrix.size1() * matrix.size2();
}

// Writes the row-major columns × rows transpose of a row-major matrix.
void transposeRowMajorFloats(const RowMajorFloatMatrix& source, float* destination) {
  const std::size_t rows = source.size1();
  const std::size_t columns = source.size2();
  // An empty matrix could pass a leading dimension of 0, which BLAS refuses.
  if (rows == 0 || columns == 0) return;
  // In row-major order the leading dimension is the row length: a 2 × 3 source has 3, its 3 × 2
  // transpose has 2.
  cblas_somatcopy(CblasRowMajor, CblasTrans, toBlasIndex(rows), toBlasIndex(columns), 1.0f, source.data().begin(),
                  toBlasIndex(columns), destination, toBlasIndex(rows));
}

// The vector-math routines of other BLAS vendors, as plain loops; the result has the shape of a.
template <typename Operation>
SampleMatrix elementWiseDense(const SampleMatrix& a, const SampleMatrix& b, Operation operation) {
  // Guards the reads from b, since the loop runs over as many elements as a has. Elements pair up
  // by their position in storage.
  TAVRI_ASSERT(denseMatrixElements(b) >= denseMatrixElements(a), "Matrix shapes do not match");
  SampleMatrix result(a.size1(), a.size2());
  const std::size_t elements = denseMatrixElements(a);
  for (std::size_t i = 0; i < elements; ++i) result.data()[i] = operation(a.data()[i], b.data()[i]);
  return result;
}

// Accepts both letter cases and throws on anything else, so gemm() fails before it derives a size
// from the letter.
CBLAS_TRANSPOSE denseMatrixOperation(char op) {
  if (op == 'N' || op == 'n') return CblasNoTrans;
  if (op == 'T' || op == 't') return CblasTrans;
  throw InvalidParameterException(std::string("Unknown matrix operation '") + op + "', expected 'N' or 'T'.");
}

// Required shapes of u and vt for an SVD job on an m × n matrix (0 × 0 when not referenced).
struct DenseSvdShapes {
  std::size_t uRows, uColumns, vtRows, vtColumns;
};

// For m = 5 and n = 3, 'A' needs u 5 × 5 and vt 3 × 3, and 'S' needs u 5 × 3 and vt 3 × 3.
DenseSvdShapes denseSvdShapes(char job, std::size_t m, std::size_t n) {
  const std::size_t k = std::min(m, n);
  switch (job) {
    case 'A':
    case 'a':
      return {m, m, n, n};
    case 'S':
    case 's':
      return {m, k, k, n};
    case 'O':
    case 'o':
      // With 'O' LAPACK writes one factor over a, the left vectors when m >= n and the right ones
      // otherwise, so only the other, square factor needs an array.
      return m >= n ? DenseSvdShapes{0, 0, n, n} : DenseSvdShapes{m, m, 0, 0};
    case 'N':
    case 'n':
      return {0, 0, 0, 0};
  }
  throw InvalidParameterException(std::string("Unknown SVD job '") + job + "', expected 'A', 'S', 'O' or 'N'.");
}

}  // namespace

// Source and destination must be different matrices: reshaping may discard the contents before
// they are read, and the BLAS copy works out of place.
void transposeMatrix(const SampleMatrix& source, SampleMatrix& destination) {
  const std::size_t rows = source.size1();
  const std::size_t columns = source.size2();
  reshapeDenseMatrix(destination, columns, rows);
  if (rows == 0 || columns == 0) return;
  cblas_domatcopy(CblasColMajor, CblasTrans, toBlasIndex(rows), toBlasIndex(columns), 1.0, source.data().begin(),
                  toBlasIndex(rows), destination.data().begin(), toBlasIndex(columns));
}

void toColumnMajor(const RowMajorFloatMatrix& source, ColumnMajorFloatMatrix& destination) {
  reshapeDenseMatrix(destination, source.size1(), source.size2());
  // The row-major transpose has the memory image of the column-major original.
  transposeRowMajorFloats(source, destination.data().begin());
}

void transposeRowMajor(const RowMajorFloatMatrix& source, RowMajorFloatMatrix& destination) {
  reshapeDenseMatrix(destination, source.size2(), source.size1());
  transposeRowMajorFloats(source, destination.data().begin());
}

void transposeToColumnMajor(const RowMajorFloatMatrix& source, ColumnMajorFloatMatrix& destination) {
  reshapeDenseMatrix(destination, source.size2(), source.size1());
  const std::size_t elements = denseMatrixElements(source);
  if (elements == 0) return;
  // A plain copy is enough: a 2 × 3 row-major source stores its two rows one after the other, just
  // as the 3 × 2 column-major transpose stores its two columns. The whole element count must fit
  // in 32 bits here, not just each dimension.
  cblas_scopy(toBlasIndex(elements), source.data().begin(), 1, destination.data().begin(), 1);
}

void resizeMatrix(SampleMatrix& matrix, std::size_t rows, std::size_t columns, bool preserve) {
  matrix.resize(rows, columns, preserve);
}

void resizeMatrix(ColumnMajorFloatMatrix& matrix, std::size_t rows, std::size_t columns, bool preserve) {
  matrix.resize(rows, columns, preserve);
}

// Computes result = alpha * opA(a) * opB(b) + beta * result in place. result must not share
// storage with a or b, as BLAS writes it while still reading them.
void gemm(char opA, char opB, double alpha, const SampleMatrix& a, const SampleMatrix& b, double beta,
          SampleMatrix& result) {
  const CBLAS_TRANSPOSE transA = denseMatrixOperation(opA);
  const CBLAS_TRANSPOSE transB = denseMatrixOperation(opB);
  // Shapes are taken after the operation: a 2 × 3 matrix a with 'T' gives m = 3 and k = 2.
  const std::size_t m = transA == CblasNoTrans ? a.size1() : a.size2();
  const std::size_t k = transA == CblasNoTrans ? a.size2() : a.size1();
  const std::size_t kB = transB == CblasNoTrans ? b.size1() : b.size2();
  const std::size_t n = transB == CblasNoTrans ? b.size2() : b.size1();
  // BLAS would write past the result's storage otherwise.
  TAVRI_ASSERT(k == kB && result.size1() == m && result.size2() == n, "Matrix shapes do not match");
  // An inner size k of 0 still goes to BLAS, which then only scales result by beta.
  // leadingDimension() keeps that call valid by turning a row count of 0 into 1.
  if (m == 0 || n == 0) return;
  cblas_dgemm(CblasColMajor, transA, transB, toBlasIndex(m), toBlasIndex(n), toBlasIndex(k), alpha, a.data().begin(),
              leadingDimension(a.size1()), b.data().begin(), leadingDimension(b.size1()), beta, result.data().begin(),
              leadingDimension(result.size1()));
}

void multiply(const SampleMatrix& a, const SampleMatrix& b, SampleMatrix& result) {
  // A beta of 0 makes the old values of result irrelevant, but its shape must already match, since
  // gemm() does not resize it.
  gemm('N', 'N', 1.0, a, b, 0.0, result);
}

// Runs LAPACK's divide-and-conquer driver, which destroys the contents of a. Returns 0 on success,
// a positive status when the computation did not converge, and a negative one for a refused
// argument or a failed workspace allocation.
int svd(char job, SampleMatrix& a, boost::numeric::ublas::vector<double>& sigma, SampleMatrix& u, SampleMatrix& vt) {
  const std::size_t m = a.size1();
  const std::size_t n = a.size2();
  const DenseSvdShapes shapes = denseSvdShapes(job, m, n);
  // LAPACK would write past the caller's arrays otherwise.
  TAVRI_ASSERT(sigma.size() >= std::min(m, n) && u.size1() >= shapes.uRows && u.size2() >= shapes.uColumns &&
                   vt.size1() >= shapes.vtRows && vt.size2() >= shapes.vtColumns,
               "Matrix shapes do not match");
  // For an empty matrix sigma, u and vt are left as they were.
  if (m == 0 || n == 0) return 0;
  const lapack_int rows = toBlasIndex(m);
  const lapack_int columns = toBlasIndex(n);
  const lapack_int lda = leadingDimension(m);
  const lapack_int ldu = leadingDimension(u.size1());
  const lapack_int ldvt = leadingDimension(vt.size1());

  double optimalSize = 0.0;
  lapack_int unusedIwork = 0;
  // A work size of -1 only asks for the best workspace size, returned in optimalSize; nothing is
  // decomposed yet.
  lapack_int status =
      LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, job, rows, columns, a.data().begin(), lda, sigma.data().begin(),
                          u.data().begin(), ldu, vt.data().begin(), ldvt, &optimalSize, -1, &unusedIwork);
  if (status != 0) return status;

  const auto workSize = static_cast<std::size_t>(std::max(1.0, optimalSize));
  std::unique_ptr<double[]> work(new (std::nothrow) double[workSize]);
  // This code and the one below lie far beyond the argument positions that LAPACK reports as
  // negative numbers, so callers can tell the two apart.
  if (!work) return -101;
  // The driver needs 8 * min(m, n) integers: 24 for a 5 × 3 matrix.
  const std::size_t iworkSize = std::max<std::size_t>(1, 8 * std::min(m, n));
  std::unique_ptr<lapack_int[]> iwork(new (std::nothrow) lapack_int[iworkSize]);
  if (!iwork) return -103;

  status = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, job, rows, columns, a.data().begin(), lda, sigma.data().begin(),
                               u.data().begin(), ldu, vt.data().begin(), ldvt, work.get(), toBlasIndex(workSize),
                               iwork.get());
  return status;
}

SampleMatrix elementMultiply(const SampleMatrix& a, const SampleMatrix& b) {
  return elementWiseDense(a, b, [](double x, double y) { return x * y; });
}

SampleMatrix elementDivide(const SampleMatrix& a, const SampleMatrix& b) {
  // Zero divisors are not checked: under IEEE arithmetic they give an infinity, or NaN for 0 / 0.
  return elementWiseDense(a, b, [](double x, double y) { return x / y; });
}

SampleMatrix elementSqrt(const SampleMatrix& a) {
  SampleMatrix result(a.size1(), a.size2());
  const std::size_t elements = denseMatrixElements(a);
  // A negative element becomes NaN.
  for (std::size_t i = 0; i < elements; ++i) result.data()[i] = std::sqrt(a.data()[i]);
  return result;
}

// Dimension 1 sums down the columns into one row, dimension 2 along the rows into one column. The
// rows (1, 2) and (3, 4) give (4, 6) for 1 and (3, 7) for 2. Summing over an extent of 0 gives
// zeros.
SampleMatrix sumAlong(const SampleMatrix& a, int dimension) {
  if (dimension == 1) {
    SampleMatrix sums(1, a.size2());
    for (std::size_t j = 0; j < a.size2(); ++j) {
      double sum = 0.0;
      for (std::size_t i = 0; i < a.size1(); ++i) sum += a(i, j);
      sums(0, j) = sum;
    }
    return sums;
  }
  if (dimension == 2) {
    SampleMatrix sums(a.size1(), 1);
    for (std::size_t i = 0; i < a.size1(); ++i) {
      double sum = 0.0;
      for (std::size_t j = 0; j < a.size2(); ++j) sum += a(i, j);
      sums(i, 0) = sum;
    }
    return sums;
  }
  throw InvalidParameterException("Unknown dimension " + std::to_string(dimension) + ", expected 1 or 2.");
}

SampleMatrix repeatMatrix(const SampleMatrix& a, std::size_t r, std::size_t c) {
  const std::size_t rows = a.size1();
  const std::size_t columns = a.size2();
  SampleMatrix result(rows * r, columns * c);
  for (std::size_t j = 0; j < result.size2(); ++j) {
    // The remainders tile a: with 2 rows and r = 3, result rows 0 to 5 read source rows 0, 1, 0,
    // 1, 0, 1. An empty a makes the result empty too, so this line never divides by zero.
    for (std::size_t i = 0; i < result.size1(); ++i) result(i, j) = a(i % rows, j % columns);
  }
  return result;
}

}  // namespace tavri::math
