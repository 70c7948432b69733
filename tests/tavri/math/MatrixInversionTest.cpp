/*
 * Checks matrix inversion, the pseudo-inverse and the homogeneous point. Known inverses are
 * compared element by element, while the pseudo-inverse of a singular matrix is checked through
 * the equations that define it. Matrices that cannot be handled must raise the right exception
 * type with its exact message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>
#include <initializer_list>
#include <vector>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/math/MatrixInversion.h"
#include "tests/tavri/math/MatrixFixtures.h"

namespace tavri::math {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

template <typename Actual, typename Expected>
void expectInversionNear(const Actual& actual, const Expected& expected) {
  // Inverses carry rounding errors, so a small tolerance replaces the exact comparison the fixture
  // uses by default. Both arguments are templates so that uBLAS expressions such as prod(...) can
  // be passed without storing them first.
  tavri::test::expectMatrixNear(actual, expected, 1e-12);
}

const SampleMatrix kInversionIdentity = SampleMatrix(boost::numeric::ublas::identity_matrix<double>(4));
// det = 4 · 6 − 7 · 2 = 10, inverse = [6 −7; −2 4] / 10
const SampleMatrix kInversionRegular = tavri::test::samplesFromRows({{4, 7}, {2, 6}});
const SampleMatrix kInversionRegularInverse = tavri::test::samplesFromRows({{0.6, -0.7}, {-0.2, 0.4}});
// The third row is zero and the other three are independent, so the rank is 3 of 4 and no inverse
// exists.
const SampleMatrix kInversionZeroRow =
    tavri::test::samplesFromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 3, 1}});

TEST(MatrixInversion, InvertMatrixSolvesForTheIdentity) {
  expectInversionNear(invertMatrix(kInversionIdentity), kInversionIdentity);
  expectInversionNear(invertMatrix(kInversionRegular), kInversionRegularInverse);
  // An empty matrix counts as square and gives an empty inverse.
  EXPECT_EQ(invertMatrix(SampleMatrix(0, 0)).size1(), 0u);
}

TEST(MatrixInversion, SingularOrNonSquareMatricesAreRefused) {
  EXPECT_THAT([] { invertMatrix(kInversionZeroRow); },
              ThrowsMessage<TavriException>(StrEq("Cannot calculate inverse matrix.")));
  // A wrong shape is reported by its own exception type, apart from a square matrix that turns out
  // to be singular.
  EXPECT_THAT([] { invertMatrix(SampleMatrix(2, 3)); },
              ThrowsMessage<InvalidParameterException>(StrEq("Only a square matrix can be inverted, not 2 x 3.")));
}

TEST(MatrixInversion, PseudoInverseOfARegularMatrixIsItsInverse) {
  expectInversionNear(pseudoInvertMatrix(kInversionRegular), kInversionRegularInverse);
}

TEST(MatrixInversion, PseudoInverseOfASingularMatrixSatisfiesThePenroseConditions) {
  const SampleMatrix pseudoInverse = pseudoInvertMatrix(kInversionZeroRow);
  using boost::numeric::ublas::prod;
  // The products are stored as matrices because uBLAS does not accept one prod directly inside
  // another.
  const SampleMatrix ap = prod(kInversionZeroRow, pseudoInverse);
  const SampleMatrix pa = prod(pseudoInverse, kInversionZeroRow);
  // With A the matrix and P its pseudo-inverse, the four checks are APA = A, PAP = P, and AP and
  // PA both symmetric. Exactly one P meets all four, so no expected matrix has to be written out.
  expectInversionNear(prod(ap, kInversionZeroRow), kInversionZeroRow);
  expectInversionNear(prod(pa, pseudoInverse), pseudoInverse);
  expectInversionNear(ap, boost::numeric::ublas::trans(ap));
  expectInversionNear(pa, boost::numeric::ublas::trans(pa));
}

TEST(MatrixInversion, PseudoInverseOfATallMatrixFillsTheFirstRows) {
  // [1; 1] has the pseudo-inverse [0.5 0.5]; [1 0; 0 1; 0 0] has [1 0 0; 0 1 0].
  const SampleMatrix column = pseudoInvertMatrix(tavri::test::samplesFromRows({{1}, {1}}));
  // The result has as many rows as the input, not as many as the input has columns: a 2 x 1 input
  // gives 2 x 2, with the pseudo-inverse in the first row.
  ASSERT_EQ(column.size1(), 2u);
  ASSERT_EQ(column.size2(), 2u);
  EXPECT_NEAR(column(0, 0), 0.5, 1e-12);
  EXPECT_NEAR(column(0, 1), 0.5, 1e-12);

  const SampleMatrix tall = pseudoInvertMatrix(tavri::test::samplesFromRows({{1, 0}, {0, 1}, {0, 0}}));
  ASSERT_EQ(tall.size1(), 3u);
  // Only the first two rows hold the 2 x 3 pseudo-inverse, so the third is not examined.
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(tall(i, j), i == j ? 1 : 0, 1e-12);
  }

  EXPECT_THAT([] { pseudoInvertMatrix(SampleMatrix(2, 3)); },
              ThrowsMessage<InvalidParameterException>(
                  StrEq("A least-squares inverse needs at least as many rows as columns, not 2 x 3.")));
}

TEST(MatrixInversion, HomogeneousPointAppendsOne) {
  const HomogeneousPoint point = homogeneousPoint(2, 3, 0);
  EXPECT_THAT(std::vector<double>(point.begin(), point.end()), testing::ElementsAre(2, 3, 0, 1));
}

}  // namespace
}  // namespace tavri::math
