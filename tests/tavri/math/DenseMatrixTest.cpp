/*
 * Checks the dense matrix helpers: transposing, layout conversion, resizing, products, singular
 * value decomposition and element-wise work. Inputs are written row by row through the matrix
 * fixtures, and results are compared by logical position, with memory order looked at only where
 * the layout itself matters. The general product is measured against a plain triple loop, the
 * decomposition by multiplying its factors back together. Refused inputs are checked by exception
 * type and message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/DenseMatrix.h"
#include "tests/tavri/math/MatrixFixtures.h"

namespace tavri::math {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Textbook triple loop, the reference for the BLAS product.
SampleMatrix denseReferenceProduct(const SampleMatrix& a, bool transposeA, const SampleMatrix& b, bool transposeB) {
  // After any transposing, the left factor is m x k and the right one k x n. The shared length k
  // is read from a alone, so b must already fit.
  const std::size_t m = transposeA ? a.size2() : a.size1();
  const std::size_t k = transposeA ? a.size1() : a.size2();
  const std::size_t n = transposeB ? b.size1() : b.size2();
  SampleMatrix product(m, n);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double sum = 0;
      // A transposed factor is read with its indices swapped, so no transposed copy is needed.
      for (std::size_t l = 0; l < k; ++l) sum += (transposeA ? a(l, i) : a(i, l)) * (transposeB ? b(j, l) : b(l, j));
      product(i, j) = sum;
    }
  }
  return product;
}

// Not square on purpose in its effect: a swapped row and column count shows up as a wrong shape.
const SampleMatrix kDenseTwoByThree = tavri::test::samplesFromRows({{1, 2, 3}, {4, 5, 6}});

TEST(DenseMatrix, TransposeMatrixReusesADestinationOfTheRightShape) {
  SampleMatrix transposed(3, 2);
  // The address is taken before the call. Finding it unchanged afterwards shows that a destination
  // of the right shape is filled in place and not reallocated.
  const double* storage = transposed.data().begin();
  transposeMatrix(kDenseTwoByThree, transposed);
  tavri::test::expectMatrixNear(transposed, tavri::test::samplesFromRows({{1, 4}, {2, 5}, {3, 6}}));
  EXPECT_EQ(transposed.data().begin(), storage);

  // A destination of another shape is accepted and takes the shape of the result, 5 x 5 becoming 3
  // x 2.
  SampleMatrix wrongShape(5, 5);
  transposeMatrix(kDenseTwoByThree, wrongShape);
  tavri::test::expectMatrixNear(wrongShape, tavri::test::samplesFromRows({{1, 4}, {2, 5}, {3, 6}}));

  // An empty matrix still swaps its dimensions: 0 x 4 gives 4 x 0.
  SampleMatrix empty(0, 4);
  transposeMatrix(empty, wrongShape);
  EXPECT_EQ(wrongShape.size1(), 4u);
  EXPECT_EQ(wrongShape.size2(), 0u);
}

TEST(DenseMatrix, FloatLayoutConversionsKeepOrTransposeTheLogicalMatrix) {
  const auto rowMajor = tavri::test::matrixFromRows<RowMajorFloatMatrix>({{1, 2, 3}, {4, 5, 6}});

  ColumnMajorFloatMatrix columnMajor;
  toColumnMajor(rowMajor, columnMajor);
  tavri::test::expectMatrixNear(columnMajor, rowMajor);
  // Comparing by index cannot see the layout, so the raw storage is read too. It runs down the
  // columns: 1, 4, then 2, 5, then 3, 6.
  EXPECT_THAT(std::vector<float>(columnMajor.data().begin(), columnMajor.data().end()),
              testing::ElementsAre(1, 4, 2, 5, 3, 6));

  RowMajorFloatMatrix transposedRowMajor;
  transposeRowMajor(rowMajor, transposedRowMajor);
  tavri::test::expectMatrixNear(transposedRowMajor,
                                tavri::test::matrixFromRows<RowMajorFloatMatrix>({{1, 4}, {2, 5}, {3, 6}}));

  // This destination already has the result's shape, while the two above start out empty; the
  // conversions have to handle both.
  ColumnMajorFloatMatrix transposedColumnMajor(3, 2);
  transposeToColumnMajor(rowMajor, transposedColumnMajor);
  tavri::test::expectMatrixNear(transposedColumnMajor,
                                tavri::test::matrixFromRows<ColumnMajorFloatMatrix>({{1, 4}, {2, 5}, {3, 6}}));
}

TEST(DenseMatrix, ResizeWithPreserveKeepsTheCommonTopLeftBlock) {
  SampleMatrix matrix = tavri::test::samplesFromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  resizeMatrix(matrix, 2, 4, true);
  ASSERT_EQ(matrix.size1(), 2u);
  ASSERT_EQ(matrix.size2(), 4u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The source holds 3 * i + j + 1 at (i, j), for instance 6 at (1, 2). The loop stops before
    // the fourth column, which is new and has no promised content.
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(matrix(i, j), 3.0 * i + j + 1);
  }

  auto floats = tavri::test::matrixFromRows<ColumnMajorFloatMatrix>({{1, 2}, {3, 4}});
  // Grows the rows and shrinks the columns in one call. Only 1 and 3 of the first column lie in
  // the common block.
  resizeMatrix(floats, 3, 1, true);
  EXPECT_EQ(floats(0, 0), 1.0f);
  EXPECT_EQ(floats(1, 0), 3.0f);
  // Without preserving, only the new size is promised, 5 * 6 = 30 elements.
  resizeMatrix(floats, 5, 6, false);
  EXPECT_EQ(floats.size1() * floats.size2(), 30u);
}

struct DenseGemmCase {
  const char* name;
  char opA;
  char opB;
  // Both factors are stored as passed to gemm, before the operation letters are applied.
  SampleMatrix a;
  SampleMatrix b;
};

// Case names, not bytes, in test listings and ctest names.
void PrintTo(const DenseGemmCase& c, std::ostream* out) { *out << c.name; }

class DenseMatrixGemm : public testing::TestWithParam<DenseGemmCase> {};

TEST_P(DenseMatrixGemm, MatchesTheTextbookProduct) {
  const DenseGemmCase& c = GetParam();
  const SampleMatrix product = denseReferenceProduct(c.a, c.opA == 'T', c.b, c.opB == 'T');
  SampleMatrix result(product.size1(), product.size2());
  for (std::size_t i = 0; i < result.size1(); ++i) {
    // Each start value is distinct, such as 12 at (1, 2), so a misplaced element or an ignored
    // factor for the old content changes the outcome.
    for (std::size_t j = 0; j < result.size2(); ++j) result(i, j) = 10.0 * i + j;
  }
  // The old content must be copied and used before gemm runs, because gemm writes its answer over
  // result.
  SampleMatrix expected = result;
  for (std::size_t i = 0; i < result.size1(); ++i) {
    for (std::size_t j = 0; j < result.size2(); ++j) expected(i, j) = 2.0 * product(i, j) + 0.5 * result(i, j);
  }
  gemm(c.opA, c.opB, 2.0, c.a, c.b, 0.5, result);
  tavri::test::expectMatrixNear(result, expected, 1e-12);
}

// Together the cases cover the four pairs of letters. The factors fit only after the operations:
// in TN a 3 x 2 meets a 2 x 4 and gives 3 x 4, in TT a 3 x 2 meets a 2 x 3 and gives 3 x 3.
INSTANTIATE_TEST_SUITE_P(
    DenseMatrix, DenseMatrixGemm,
    testing::Values(
        DenseGemmCase{"NN", 'N', 'N', kDenseTwoByThree, tavri::test::samplesFromRows({{1, -1}, {0, 2}, {3, 0.5}})},
        DenseGemmCase{"TN", 'T', 'N', kDenseTwoByThree, tavri::test::samplesFromRows({{1, -1, 2, 0}, {0.5, 2, 3, 1}})},
        DenseGemmCase{"NT", 'N', 'T', kDenseTwoByThree, tavri::test::samplesFromRows({{1, -1, 2}, {0.5, 2, 3}})},
        DenseGemmCase{"TT", 'T', 'T', kDenseTwoByThree, tavri::test::samplesFromRows({{1, -1}, {0.5, 2}, {7, 8}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DenseMatrix, MultiplyGivesTheHandComputedProduct) {
  SampleMatrix result(2, 2);
  // [1 2 3; 4 5 6] · [1 0; 0 1; 1 1] = [1+3 2+3; 4+6 5+6]
  multiply(kDenseTwoByThree, tavri::test::samplesFromRows({{1, 0}, {0, 1}, {1, 1}}), result);
  tavri::test::expectMatrixNear(result, tavri::test::samplesFromRows({{4, 5}, {10, 11}}));
}

TEST(DenseMatrix, ProductsRefuseMismatchedShapes) {
  SampleMatrix wrong(3, 3);
  // Two 2 x 3 factors cannot be multiplied, since 3 columns meet 2 rows.
  EXPECT_THAT([&] { multiply(kDenseTwoByThree, kDenseTwoByThree, wrong); },
              ThrowsMessage<std::runtime_error>(HasSubstr("Matrix shapes do not match")));
  SampleMatrix result(2, 3);
  EXPECT_THAT(
      [&] {
        // Here the factors fit and give 2 x 3, but the destination is 3 x 3. Products refuse a
        // wrong destination, unlike transposeMatrix, which reshapes it.
        multiply(kDenseTwoByThree, tavri::test::samplesFromRows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), wrong);
      },
      ThrowsMessage<std::runtime_error>(HasSubstr("Matrix shapes do not match")));
  // These shapes do not fit either, yet the message names the letter, so the letter is checked
  // before the shapes.
  EXPECT_THAT(
      [&] { gemm('X', 'N', 1, kDenseTwoByThree, kDenseTwoByThree, 0, result); },
      ThrowsMessage<InvalidParameterException>(testing::StrEq("Unknown matrix operation 'X', expected 'N' or 'T'.")));
}

TEST(DenseMatrix, SvdOfAWideMatrixGivesDescendingSingularValues) {
  // The rows are orthogonal with lengths 4 and 3: σ = (4, 3).
  SampleMatrix a = tavri::test::samplesFromRows({{0, 4, 0}, {3, 0, 0}});
  // A 2 x 3 matrix has min(2, 3) = 2 singular values, hence two columns in u and two rows in vt.
  // The caller sizes all three outputs; a return of 0 means success.
  boost::numeric::ublas::vector<double> sigma(2);
  SampleMatrix u(2, 2);
  SampleMatrix vt(2, 3);
  ASSERT_EQ(svd('S', a, sigma, u, vt), 0);
  EXPECT_NEAR(sigma(0), 4, 1e-12);
  EXPECT_NEAR(sigma(1), 3, 1e-12);
}

TEST(DenseMatrix, ThinSvdReconstructsTheMatrix) {
  const SampleMatrix original = tavri::test::samplesFromRows({{2, -1}, {0.5, 3}, {4, 1}, {-2, 0.25}});
  // The decomposition works on a copy so that the original remains for the final comparison.
  SampleMatrix a = original;
  boost::numeric::ublas::vector<double> sigma(2);
  SampleMatrix u(4, 2);
  SampleMatrix vt(3, 2);  // larger than needed: its row count is the leading dimension
  ASSERT_EQ(svd('S', a, sigma, u, vt), 0);
  EXPECT_GE(sigma(0), sigma(1));
  SampleMatrix rebuilt(4, 2);
  for (std::size_t i = 0; i < 4; ++i) {
    // Multiplies the factors back as a sum of two terms, each a column of u times its singular
    // value times a row of vt. This check does not depend on the signs chosen for the vectors,
    // which may flip in pairs.
    for (std::size_t j = 0; j < 2; ++j) rebuilt(i, j) = u(i, 0) * sigma(0) * vt(0, j) + u(i, 1) * sigma(1) * vt(1, j);
  }
  tavri::test::expectMatrixNear(rebuilt, original, 1e-12);
  EXPECT_EQ(vt(2, 0), vt(2, 0)) << "the extra row stays readable";
}

TEST(DenseMatrix, SvdRefusesTooSmallOutputsAndUnknownJobs) {
  SampleMatrix a = kDenseTwoByThree;
  boost::numeric::ublas::vector<double> sigma(2);
  SampleMatrix u(2, 2);
  SampleMatrix tooSmall(1, 3);
  // Job S needs two rows in vt for this matrix, and the output has one.
  EXPECT_THAT([&] { svd('S', a, sigma, u, tooSmall); },
              ThrowsMessage<std::runtime_error>(HasSubstr("Matrix shapes do not match")));
  EXPECT_THAT(
      [&] { svd('Q', a, sigma, u, tooSmall); },
      ThrowsMessage<InvalidParameterException>(testing::StrEq("Unknown SVD job 'Q', expected 'A', 'S', 'O' or 'N'.")));
}

TEST(DenseMatrix, ElementWiseOperationsTakeTheShapeOfTheFirstOperand) {
  const SampleMatrix a = tavri::test::samplesFromRows({{1, 4}, {9, 16}});
  const SampleMatrix b = tavri::test::samplesFromRows({{2, 0.5}, {3, -4}});
  tavri::test::expectMatrixNear(elementMultiply(a, b), tavri::test::samplesFromRows({{2, 2}, {27, -64}}));
  tavri::test::expectMatrixNear(elementDivide(a, b), tavri::test::samplesFromRows({{0.5, 8}, {3, -4}}));
  tavri::test::expectMatrixNear(elementSqrt(a), tavri::test::samplesFromRows({{1, 2}, {3, 4}}));
  // The root of a negative element is NaN and raises no error.
  EXPECT_TRUE(std::isnan(elementSqrt(tavri::test::samplesFromRows({{-1}}))(0, 0)));
}

TEST(DenseMatrix, SumAlongColumnsOrRows) {
  // Dimension 1 adds down each column, 1 + 4 = 5, and gives one row; dimension 2 adds along each
  // row, 1 + 2 + 3 = 6, and gives one column.
  tavri::test::expectMatrixNear(sumAlong(kDenseTwoByThree, 1), tavri::test::samplesFromRows({{5, 7, 9}}));
  tavri::test::expectMatrixNear(sumAlong(kDenseTwoByThree, 2), tavri::test::samplesFromRows({{6}, {15}}));
  EXPECT_THAT([] { sumAlong(kDenseTwoByThree, 3); },
              ThrowsMessage<InvalidParameterException>(testing::StrEq("Unknown dimension 3, expected 1 or 2.")));
}

TEST(DenseMatrix, RepeatMatrixTilesTheMatrix) {
  const SampleMatrix a = tavri::test::samplesFromRows({{1, 2}, {3, 4}});
  // The counts are copies downwards, then copies across: 2 and 3 turn a 2 x 2 into a 4 x 6.
  tavri::test::expectMatrixNear(
      repeatMatrix(a, 2, 3),
      tavri::test::samplesFromRows({{1, 2, 1, 2, 1, 2}, {3, 4, 3, 4, 3, 4}, {1, 2, 1, 2, 1, 2}, {3, 4, 3, 4, 3, 4}}));
  tavri::test::expectMatrixNear(repeatMatrix(kDenseTwoByThree, 1, 1), kDenseTwoByThree);
}

}  // namespace
}  // namespace tavri::math
