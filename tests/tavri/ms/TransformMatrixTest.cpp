/*
 * Checks a matrix of at most 16 elements, by default the 4 x 4 identity, that moves, scales and
 * inverts homogeneous points and can be written as text and read back. Fixed matrices with
 * inverses worked out by hand serve the arithmetic tests, and one with extreme values serves the
 * text tests. Reading is tested in two ways: readTransform on a stream, which is lenient about
 * blanks, and boost::lexical_cast, which insists on the exact form. The fixture at the end swaps
 * the global locale to show that the text does not depend on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/tavri/math/MatrixFixtures.h"

namespace tavri::ms {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TransformMatrix transformFromRows(std::initializer_list<std::initializer_list<double>> rows) {
  return TransformMatrix(tavri::test::samplesFromRows(rows));
}

void expectTransformEq(const TransformMatrix& actual, const TransformMatrix& expected) {
  tavri::test::expectMatrixNear(actual, expected);
}

// Allows a difference of 1e-12, for inverses and products with them, where rounding may disturb
// the last digits.
void expectTransformNear(const TransformMatrix& actual, const TransformMatrix& expected) {
  tavri::test::expectMatrixNear(actual, expected, 1e-12);
}

// Scale by 2, then move by (1, 2, 3).
const TransformMatrix kScaleAndMove = transformFromRows({{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}, {0, 0, 0, 1}});
// Its inverse by hand: scale by 0.5 and move by (-0.5, -1, -1.5).
const TransformMatrix kScaleAndMoveInverse =
    transformFromRows({{0.5, 0, 0, -0.5}, {0, 0.5, 0, -1}, {0, 0, 0.5, -1.5}, {0, 0, 0, 1}});
// Third row and column zero: singular.
const TransformMatrix kFlattening = transformFromRows({{2, 0, 0, 1}, {0, 4, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}});
// The inverse of the regular block of rows and columns 0, 1, 3, zero elsewhere.
const TransformMatrix kFlatteningPseudoInverse =
    transformFromRows({{0.5, 0, 0, -0.5}, {0, 0.25, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}});
// These values strain the text form: thirds, which have no finite decimal or binary form, a
// negative zero, exponents near both ends of the range, and 4.9e-324, which reads as the smallest
// positive double.
const TransformMatrix kAwkward = transformFromRows(
    {{-0.1, 1.0 / 3, 2.5e-300, -2.5e10}, {0.7, -1e-7, 123456.789, 4.9e-324}, {-0.0, 1e300, -2.0 / 3, 6}, {0, 0, 0, 1}});

TEST(TransformMatrix, DefaultIsTheIdentityStoredColumnByColumn) {
  TransformMatrix matrix;
  ASSERT_EQ(matrix.size1(), 4u);
  ASSERT_EQ(matrix.size2(), 4u);
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) EXPECT_EQ(matrix(row, column), row == column ? 1 : 0);
  }
  matrix(1, 3) = 7;
  // Columns lie one after the other, so row 1 of column 3 is element 1 + 4 * 3 = 13.
  EXPECT_EQ(matrix.data()[1 + 4 * 3], 7);
}

TEST(TransformMatrix, TakesOverTheShapeOfAGeneralMatrixUpToSixteenElements) {
  boost::numeric::ublas::matrix<double> small(3, 3, 2.0);
  // The shape comes from the source, here 3 x 3 with 9 elements; 5 x 5 would need 25 and is over
  // the limit.
  TransformMatrix matrix(small);
  EXPECT_EQ(matrix.size1(), 3u);
  EXPECT_EQ(matrix(2, 2), 2.0);

  boost::numeric::ublas::matrix<double> large(5, 5, 0.0);
  EXPECT_THAT(
      [&] { static_cast<void>(TransformMatrix(large)); },
      ThrowsMessage<InvalidParameterException>(StrEq("A transform matrix holds at most 16 elements, not 5 x 5.")));
  // The size has to be checked before anything is written, or the matrix would be left half
  // changed.
  EXPECT_THAT([&] { matrix = large; }, ThrowsMessage<InvalidParameterException>(testing::HasSubstr("5 x 5")));
  EXPECT_EQ(matrix.size1(), 3u) << "a refused assignment changes nothing";
}

TEST(TransformMatrix, SwapExchangesShapesAndElements) {
  TransformMatrix a = kScaleAndMove;
  TransformMatrix b(boost::numeric::ublas::matrix<double>(2, 2, 9.0));
  // The shapes differ, 4 x 4 against 2 x 2, so exchanging the elements alone would not do.
  a.swap(b);
  EXPECT_EQ(a.size1(), 2u);
  EXPECT_EQ(a(1, 1), 9.0);
  expectTransformEq(b, kScaleAndMove);
}

TEST(TransformMatrix, MultiplyTransformMovesAPoint) {
  TransformMatrix translation;
  translation(0, 3) = 5;
  const math::HomogeneousPoint moved = multiplyTransform(translation, math::homogeneousPoint(1, 2, 3));
  EXPECT_THAT(std::vector<double>(moved.begin(), moved.end()), testing::ElementsAre(6, 2, 3, 1));

  math::HomogeneousPoint direction = math::homogeneousPoint(1, 2, 3);
  // A fourth coordinate of 0 cancels the last column, which holds the move, and leaves only the
  // scaling by 2.
  direction(3) = 0;
  const math::HomogeneousPoint turned = multiplyTransform(kScaleAndMove, direction);
  EXPECT_THAT(std::vector<double>(turned.begin(), turned.end()), testing::ElementsAre(2, 4, 6, 0))
      << "a direction is not moved";
}

TEST(TransformMatrix, MultiplyTransformsWithTheIdentityGivesTheOtherOperand) {
  const TransformMatrix m = kAwkward;
  // Exact equality can be asked for, since each sum has one element times 1 and otherwise zeros.
  expectTransformEq(multiplyTransforms(TransformMatrix(), m), m);
  expectTransformEq(multiplyTransforms(m, TransformMatrix()), m);
}

TEST(TransformMatrix, MultiplyTransformsAppliesTheRightOperandFirst) {
  TransformMatrix translation;
  translation(0, 3) = 5;
  TransformMatrix scale;
  scale(0, 0) = 2;
  // scale × translation moves x by 5 and then doubles it: (1 + 5) × 2 = 12
  const auto point = multiplyTransform(multiplyTransforms(scale, translation), math::homogeneousPoint(1, 0, 0));
  EXPECT_EQ(point(0), 12);
  // The other way round doubles first and then moves: 1 × 2 + 5 = 7.
  const auto other = multiplyTransform(multiplyTransforms(translation, scale), math::homogeneousPoint(1, 0, 0));
  EXPECT_EQ(other(0), 7);
}

TEST(TransformMatrix, InvertTransformGivesTheHandDerivedInverse) {
  const TransformMatrix m = kScaleAndMove;
  const TransformMatrix inverse = invertTransform(m);
  // For x the matrix computes 2x + 1, which 0.5x - 0.5 undoes.
  expectTransformNear(inverse, kScaleAndMoveInverse);
  expectTransformNear(multiplyTransforms(m, inverse), TransformMatrix());
  expectTransformEq(invertTransform(TransformMatrix()), TransformMatrix());
}

TEST(TransformMatrix, SingularMatrixHasOnlyALeastSquaresInverse) {
  const TransformMatrix singular = kFlattening;
  EXPECT_THAT([&] { invertTransform(singular); },
              ThrowsMessage<TavriException>(StrEq("Cannot calculate inverse matrix.")));
  // The matrix maps the third axis to 0, and nothing can bring that back. This function inverts
  // what is left and gives 0 for the lost axis instead of throwing.
  const TransformMatrix pseudoInverse = pseudoInvertTransform(singular);
  expectTransformNear(pseudoInverse, kFlatteningPseudoInverse);
  // Moore–Penrose: A · A⁺ · A = A
  expectTransformNear(multiplyTransforms(multiplyTransforms(singular, pseudoInverse), singular), singular);
}

TEST(TransformMatrix, LeastSquaresInverseOfARegularMatrixIsItsInverse) {
  expectTransformNear(pseudoInvertTransform(kScaleAndMove), kScaleAndMoveInverse);
}

TEST(TransformMatrix, TextFormHasOneLinePerRow) {
  // A comma and one blank separate the values, and the last row ends in a line feed too.
  const std::string identity = "1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n";
  EXPECT_EQ(transformToString(TransformMatrix(), 6), identity);
  // Asking for 53 digits must not add trailing zeros; 0, 1, 0.5 and -1.5 are exact in binary and
  // stay short.
  EXPECT_EQ(transformToString(TransformMatrix(), 53), identity);
  EXPECT_EQ(transformToString(kScaleAndMoveInverse, 53),
            "0.5, 0, 0, -0.5\n0, 0.5, 0, -1\n0, 0, 0.5, -1.5\n0, 0, 0, 1\n");

  std::ostringstream out;
  // writeTransform takes its precision from the stream, whereas transformToString is given it as
  // an argument.
  out.precision(3);
  writeTransform(out, kAwkward);
  EXPECT_THAT(out.str(), testing::StartsWith("-0.1, 0.333, 2.5e-300, -2.5e+10\n")) << "the stream's precision";
}

class TransformMatrixRoundTrip : public testing::TestWithParam<int> {};

TEST_P(TransformMatrixRoundTrip, TextConvertsBackExactly) {
  const TransformMatrix original = kAwkward;
  const std::string text = transformToString(original, GetParam());

  std::istringstream in(text);
  // Starting from 2 x 2 shows that reading sets the shape as well as the elements.
  TransformMatrix read(boost::numeric::ublas::matrix<double>(2, 2, 0.0));
  ASSERT_TRUE(readTransform(in, read));
  expectTransformEq(read, original);

  expectTransformEq(boost::lexical_cast<TransformMatrix>(text), original);
  expectTransformEq(boost::lexical_cast<TransformMatrix>(transformToString(TransformMatrix(), GetParam())),
                    TransformMatrix());
}

// 17 significant digits are enough to identify any double; with fewer, some values could come back
// changed.
INSTANTIATE_TEST_SUITE_P(TransformMatrix, TransformMatrixRoundTrip, testing::Values(17, 25, 53));

TEST(TransformMatrix, ConversionFromTextNeedsExactlyTheTextForm) {
  const std::string text = transformToString(kScaleAndMove, 17);
  const std::string doubleSpace = "1,  0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n";
  const std::string noFinalLineEnd = text.substr(0, text.size() - 1);
  for (const std::string& bad : {doubleSpace, noFinalLineEnd, text + "x", text + "\n", std::string("1, 2, 3\n"),
                                 std::string("a, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n")}) {
    // lexical_cast switches off the skipping of white space and requires the whole text to be used
    // up, so a second blank or anything after the last line feed makes it fail.
    EXPECT_THROW(boost::lexical_cast<TransformMatrix>(bad), boost::bad_lexical_cast) << bad;
  }
}

TEST(TransformMatrix, ReadingSkipsBlanksWhenTheStreamDoesAndTakesTokensUpToTheirComma) {
  // The number in "2,x" ends at the comma and the x after it is dropped, while "+1" is read as 1.
  // The leading blanks are skipped because a string stream does so by default.
  std::istringstream in("  2,x 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, +1\n");
  TransformMatrix matrix;
  ASSERT_TRUE(readTransform(in, matrix));
  EXPECT_EQ(matrix(0, 0), 2);
  EXPECT_EQ(matrix(3, 3), 1);
}

TEST(TransformMatrix, AFailedReadKeepsTheMatrix) {
  const TransformMatrix before = kScaleAndMove;
  // The first text ends too early and the second fails at its third value, after two good ones,
  // which must not reach the matrix.
  for (const char* text : {"1, 2, 3\n", "1, 2, x, 4\n"}) {
    TransformMatrix matrix = before;
    std::istringstream in(text);
    EXPECT_FALSE(readTransform(in, matrix)) << text;
    expectTransformEq(matrix, before);
  }
}

// A German-style number format: "," as decimal point and "." between thousands.
struct TransformCommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds group sizes as character values, not as digits: a single 3 means groups of
  // three all the way up.
  std::string do_grouping() const override { return "\3"; }
};

class TransformMatrixCommaLocale : public testing::Test {
protected:
  // The new locale takes ownership of the facet, so nothing has to delete it. std::locale::global
  // returns the locale it replaces, which is kept for the destructor.
  TransformMatrixCommaLocale()
      : comma_(std::locale::classic(), new TransformCommaDecimal), previous_(std::locale::global(comma_)) {}
  // The global locale belongs to the whole process, so leaving it changed would affect the tests
  // that run afterwards.
  ~TransformMatrixCommaLocale() override { std::locale::global(previous_); }

  // Must stay declared before previous_: members are initialised in this order, and previous_ is
  // set by a call that uses comma_.
  std::locale comma_;
  std::locale previous_;
};

TEST_F(TransformMatrixCommaLocale, TextFormIgnoresTheLocale) {
  // A new stream picks up the global locale, so this output proves that the fixture took effect;
  // without that, the checks below could pass without testing anything.
  std::ostringstream probe;
  probe.precision(17);
  probe << 2.5e10 << ' ' << 0.5;
  ASSERT_EQ(probe.str(), "25.000.000.000 0,5") << "the global locale is in force";

  const TransformMatrix original = kAwkward;
  const std::string text = transformToString(original, 17);
  EXPECT_THAT(text, testing::StartsWith("-0.10000000000000001, 0.33333333333333331, 2.5e-300, -25000000000\n"));

  std::ostringstream out;
  // Here the stream itself carries the locale. Were it obeyed, 0.5 would come out as "0,5" and its
  // comma could not be told from a separator.
  out.imbue(comma_);
  writeTransform(out, kScaleAndMoveInverse);
  EXPECT_EQ(out.str(), "0.5, 0, 0, -0.5\n0, 0.5, 0, -1\n0, 0, 0.5, -1.5\n0, 0, 0, 1\n");

  std::istringstream in(text);
  // The same holds for reading, where the commas must still separate values and the points must
  // still be decimal points.
  in.imbue(comma_);
  TransformMatrix read;
  ASSERT_TRUE(readTransform(in, read));
  expectTransformEq(read, original);
  expectTransformEq(boost::lexical_cast<TransformMatrix>(text), original);
}

}  // namespace
}  // namespace tavri::ms
