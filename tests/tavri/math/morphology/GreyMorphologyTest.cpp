/*
 * Checks dilatation, erosion, opening and white top-hat on vectors and matrices. Small cases have
 * expected values worked out by hand; larger random ones are compared with a reference opening
 * that tries each placement of the mask covering a position. Vectors reuse that matrix reference
 * as an image of one row, and the top-hat is checked as input minus opening. The filters work in
 * place, so each test filters a copy and keeps the input for comparison. Masks of even size get
 * special attention, because their centre decides which way the window leans.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/morphology/Dilatation.h"
#include "tavri/math/morphology/Erosion.h"
#include "tavri/math/morphology/Opening.h"
#include "tavri/math/morphology/WhiteTopHat.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::morphology {
namespace {

using filtering::test::makeMatrix;
using filtering::test::makeVector;
using filtering::test::toStd;
using Matrix = boost::numeric::ublas::matrix<double>;
using Vector = boost::numeric::ublas::vector<double>;

// The starting value of a maximum (negated) or minimum; it is also the result where no number
// takes part.
constexpr double kGreyMorphologyLargest = std::numeric_limits<double>::max();

// Applies a freshly built filter, so no mask or border mode carries over between cases. The mask
// must be set before apply, as a filter without one leaves the data unchanged.
template <typename Filter>
Vector greyMorphologyApply(const Vector& input, std::initializer_list<bool> mask) {
  Filter filter;
  filter.setMask(makeVector<bool>(mask));
  Vector out = input;
  filter.apply(out);
  return out;
}

// The filter is a std::function, so rows using different filter classes fit in one table. Results
// are compared with ==, so an expected NaN could never match.
struct GreyMorphologyCase {
  const char* name;
  std::function<Vector(const Vector&)> filter;
  std::vector<double> input;
  std::vector<double> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GreyMorphologyCase& c, std::ostream* out) { *out << c.name; }


class GreyMorphologyVector : public testing::TestWithParam<GreyMorphologyCase> {};

TEST_P(GreyMorphologyVector, MatchesHandComputedValues) {
  const auto& c = GetParam();
  Vector input(c.input.size());
  std::copy(c.input.begin(), c.input.end(), input.begin());
  EXPECT_EQ(toStd(c.filter(input)), c.expected);
}

// Has static storage duration, and so does its backing array: the lambdas below can use it without
// a capture and still read it when the tests run.
const std::initializer_list<bool> kGreyMorphologyThree = {true, true, true};

// The opening erodes {0, 5, 0, 0, 3, 3, 3} to {0, 0, 0, 0, 0, 3, 3}, and dilating that restores
// the plateau from index 4. With the even mask, {1, 5, 2, 0} erodes over [i - 1, i] to {1, 1, 2,
// 0}; the dilatation then looks forward over [i, i + 1] and gives {1, 2, 2, 0}. Without that
// reflection the result would be shifted to the right.
INSTANTIATE_TEST_SUITE_P(
    Morphology, GreyMorphologyVector,
    testing::Values(
        GreyMorphologyCase{"dilatation", [](const Vector& v) { return greyMorphologyApply<Dilatation>(v, kGreyMorphologyThree); },
                           {1, 5, 2}, {5, 5, 5}},
        GreyMorphologyCase{"erosion", [](const Vector& v) { return greyMorphologyApply<Erosion>(v, kGreyMorphologyThree); },
                           {1, 5, 2}, {1, 1, 2}},
        // A peak narrower than the mask goes, a plateau as wide as the mask stays.
        GreyMorphologyCase{"opening", [](const Vector& v) { return greyMorphologyApply<Opening>(v, kGreyMorphologyThree); },
                           {0, 5, 0, 0, 3, 3, 3}, {0, 0, 0, 0, 3, 3, 3}},
        GreyMorphologyCase{"whiteTopHat",
                           [](const Vector& v) { return greyMorphologyApply<WhiteTopHat>(v, kGreyMorphologyThree); },
                           {0, 5, 0, 0, 3, 3, 3}, {0, 5, 0, 0, 0, 0, 0}},
        // (true, true) is stored as (true, true, false): the window is [i - 1, i].
        GreyMorphologyCase{"evenMaskLooksBack", [](const Vector& v) { return greyMorphologyApply<Dilatation>(v, {true, true}); },
                           {1, 5, 2, 0}, {1, 5, 5, 2}},
        GreyMorphologyCase{"openingOfAnEvenMask", [](const Vector& v) { return greyMorphologyApply<Opening>(v, {true, true}); },
                           {1, 5, 2, 0}, {1, 2, 2, 0}},
        GreyMorphologyCase{"noTrueElementDilatation",
                           [](const Vector& v) { return greyMorphologyApply<Dilatation>(v, {false, false, false}); },
                           {1, 2}, {-kGreyMorphologyLargest, -kGreyMorphologyLargest}},
        GreyMorphologyCase{"noTrueElementErosion",
                           [](const Vector& v) { return greyMorphologyApply<Erosion>(v, {false}); }, {1, 2},
                           {kGreyMorphologyLargest, kGreyMorphologyLargest}},
        // Values that are not numbers never win against a number.
        GreyMorphologyCase{"notANumberNeverWins", [](const Vector& v) { return greyMorphologyApply<Dilatation>(v, kGreyMorphologyThree); },
                           {std::nan(""), 1, 2, std::nan(""), std::nan(""), std::nan("")},
                           {1, 2, 2, 2, -kGreyMorphologyLargest, -kGreyMorphologyLargest}}),
    [](const auto& info) { return std::string(info.param.name); });

// No mask is set here, so this pins the default: a single true element, for vectors and for
// matrices.
TEST(GreyMorphology, OneTrueElementLeavesTheDataAndTheTopHatIsZero) {
  const Vector signal = filtering::test::randomVector(50, 1);
  const Matrix image = filtering::test::randomMatrix(6, 5, 2);
  Dilatation dilatation;
  Erosion erosion;
  Opening opening;
  WhiteTopHat topHat;
  // The list type is spelled out because the three pointers have different types and would not
  // deduce to a common one.
  for (filtering::IVectorFilter* filter : std::initializer_list<filtering::IVectorFilter*>{&dilatation, &erosion, &opening}) {
    Vector v = signal;
    filter->apply(v);
    EXPECT_EQ(toStd(v), toStd(signal));
  }
  for (filtering::IMatrixFilter* filter : std::initializer_list<filtering::IMatrixFilter*>{&dilatation, &erosion, &opening}) {
    Matrix m = image;
    filter->apply(m);
    EXPECT_EQ(toStd(m), toStd(image));
  }
  Vector v = signal;
  // The opening returns the data itself, so the top-hat is x - x, exactly 0 for finite values.
  topHat.apply(v);
  EXPECT_THAT(toStd(v), testing::Each(0.0));
  Matrix m = image;
  topHat.apply(m);
  EXPECT_THAT(toStd(m), testing::Each(testing::Each(0.0)));
}

TEST(GreyMorphologyMatrix, CrossDilatationMakesAPlusAndSquareErosionRemovesAPixel) {
  const Matrix spot = makeMatrix({{0.0, 0.0, 0.0, 0.0, 0.0},
                                  {0.0, 0.0, 0.0, 0.0, 0.0},
                                  {0.0, 0.0, 1.0, 0.0, 0.0},
                                  {0.0, 0.0, 0.0, 0.0, 0.0},
                                  {0.0, 0.0, 0.0, 0.0, 0.0}});
  Dilatation dilatation;
  // A pixel becomes 1 where the cross centred on it covers the spot, which is the spot and its
  // four direct neighbours.
  dilatation.setMask(makeMatrix<bool>({{false, true, false}, {true, true, true}, {false, true, false}}));
  Matrix plus = spot;
  dilatation.apply(plus);
  EXPECT_EQ(toStd(plus), toStd(makeMatrix({{0.0, 0.0, 0.0, 0.0, 0.0},
                                           {0.0, 0.0, 1.0, 0.0, 0.0},
                                           {0.0, 1.0, 1.0, 1.0, 0.0},
                                           {0.0, 0.0, 1.0, 0.0, 0.0},
                                           {0.0, 0.0, 0.0, 0.0, 0.0}})));
  Erosion erosion;
  // Every 3 x 3 window, the one centred on the spot included, contains a zero, so nothing
  // survives.
  erosion.setMask(boost::numeric::ublas::matrix<bool>(3, 3, true));
  Matrix gone = spot;
  erosion.apply(gone);
  EXPECT_THAT(toStd(gone), testing::Each(testing::Each(0.0)));
}

TEST(GreyMorphologyMatrix, ReflectionRotatesAndPadsEvenSizesAtTheEnd) {
  // The 2 x 2 element covers offsets 0 and +1; its reflection must cover -1 and 0 around the
  // centre of a 3 x 3 mask, so the added false row and column come last.
  const auto reflected = Opening::reflect(boost::numeric::ublas::matrix<bool>(2, 2, true));
  // Converted to double because the expected values are doubles.
  EXPECT_EQ(toStd(Matrix(reflected)), (std::vector<std::vector<double>>{{1, 1, 0}, {1, 1, 0}, {0, 0, 0}}));
  // Turning this 2 x 3 mask by 180 degrees gives the same mask, whereas flipping only rows or only
  // columns would not. Three columns are already odd, so only a row is added.
  const auto rotated = Opening::reflect(makeMatrix<bool>({{true, false, false}, {false, false, true}}));
  EXPECT_EQ(toStd(Matrix(rotated)), (std::vector<std::vector<double>>{{1, 0, 0}, {0, 0, 1}, {0, 0, 0}}));
}

// Textbook opening: the largest of the minima of the placements of the element that cover
// each position; reads outside the data (and placements outside it) are clamped to the edge.
std::vector<std::vector<double>> greyMorphologyTextbookOpening(const Matrix& x,
                                                                const boost::numeric::ublas::matrix<bool>& mask) {
  const auto rows = static_cast<std::ptrdiff_t>(x.size1());
  const auto columns = static_cast<std::ptrdiff_t>(x.size2());
  // The centre of an even side is the earlier of the two middle positions: sizes 2, 3, 4 and 5
  // give 0, 1, 1 and 2, so a side of 4 covers offsets -1 to 2.
  const auto top = static_cast<std::ptrdiff_t>((mask.size1() + 1) / 2) - 1;
  const auto left = static_cast<std::ptrdiff_t>((mask.size2() + 1) / 2) - 1;
  auto clampRow = [&](std::ptrdiff_t r) { return std::clamp<std::ptrdiff_t>(r, 0, rows - 1); };
  auto clampColumn = [&](std::ptrdiff_t c) { return std::clamp<std::ptrdiff_t>(c, 0, columns - 1); };
  std::vector<std::vector<double>> out(x.size1(), std::vector<double>(x.size2()));
  for (std::ptrdiff_t i = 0; i < rows; ++i) {
    for (std::ptrdiff_t j = 0; j < columns; ++j) {
      // Remains the result if the mask has no true element; the callers set the first element to
      // rule that out.
      double best = -kGreyMorphologyLargest;
      for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(mask.size1()); ++k) {
        for (std::ptrdiff_t l = 0; l < static_cast<std::ptrdiff_t>(mask.size2()); ++l) {
          if (!mask(k, l)) {
            continue;
          }
          // The placement whose element (k, l) lies on (i, j).
          const std::ptrdiff_t r = clampRow(i - (k - top));
          const std::ptrdiff_t c = clampColumn(j - (l - left));
          // This inner minimum is the erosion at (r, c), recomputed for each placement: slow, but
          // independent of how the filter reflects its mask.
          double smallest = kGreyMorphologyLargest;
          for (std::ptrdiff_t kk = 0; kk < static_cast<std::ptrdiff_t>(mask.size1()); ++kk) {
            for (std::ptrdiff_t ll = 0; ll < static_cast<std::ptrdiff_t>(mask.size2()); ++ll) {
              if (mask(kk, ll)) {
                smallest = std::min(smallest, x(clampRow(r + kk - top), clampColumn(c + ll - left)));
              }
            }
          }
          best = std::max(best, smallest);
        }
      }
      out[i][j] = best;
    }
  }
  return out;
}

TEST(GreyMorphologyMatrix, OpeningAndTopHatAgreeWithPlacementsForOddAndEvenMasks) {
  // Covers odd and even sides, both mixed in one mask, and a single row.
  const std::vector<std::pair<std::size_t, std::size_t>> shapes = {{3, 3}, {2, 2}, {1, 4}, {4, 3}, {5, 2}};
  for (const auto& [maskRows, maskColumns] : shapes) {
    for (const bool allTrue : {true, false}) {
      boost::numeric::ublas::matrix<bool> mask =
          allTrue ? boost::numeric::ublas::matrix<bool>(maskRows, maskColumns, true)
                  : filtering::test::randomMatrixMask<bool>(maskRows, maskColumns, 3 + static_cast<std::uint32_t>(maskColumns));
      // A random mask might have no true element; this guarantees one.
      mask(0, 0) = true;
      const Matrix input = filtering::test::randomMatrix(12, 9, 4, true);
      Opening opening;
      opening.setMask(mask);
      Matrix opened = input;
      opening.apply(opened);
      const auto expected = greyMorphologyTextbookOpening(input, mask);
      EXPECT_EQ(toStd(opened), expected) << maskRows << "x" << maskColumns;

      WhiteTopHat topHat;
      topHat.setMask(mask);
      Matrix hat = input;
      topHat.apply(hat);
      for (std::size_t i = 0; i < input.size1(); ++i) {
        for (std::size_t j = 0; j < input.size2(); ++j) {
          // Exact equality holds because both sides are the same single subtraction.
          EXPECT_EQ(hat(i, j), input(i, j) - expected[i][j]);
          // A full rectangle, even-sized ones included, never opens above the data. (An
          // asymmetric element may: near the border the replicated erosion stands in for
          // placements that do not cover the pixel.)
          if (allTrue) {
            EXPECT_GE(hat(i, j), 0.0) << maskRows << "x" << maskColumns << " at " << i << "," << j;
          }
        }
      }
    }
  }
}

TEST(GreyMorphologyVector, OpeningAndTopHatAgreeWithPlacements) {
  // Even lengths 2 and 6 exercise the padding; 201 makes windows that span a good part of the 700
  // entries.
  for (const std::size_t maskLength : {1U, 2U, 3U, 6U, 7U, 21U, 201U}) {
    for (const bool allTrue : {true, false}) {
      auto vectorMask = allTrue ? boost::numeric::ublas::vector<bool>(maskLength, true)
                                : filtering::test::randomMask<bool>(maskLength, 8 + static_cast<std::uint32_t>(maskLength));
      vectorMask(0) = true;
      const Vector input = filtering::test::randomVector(700, 9 + static_cast<std::uint32_t>(maskLength));
      // The stored vector mask has odd length: an even one gains a false element at the end.
      boost::numeric::ublas::matrix<bool> asRow(1, maskLength + (maskLength % 2 == 0 ? 1 : 0), false);
      for (std::size_t j = 0; j < maskLength; ++j) {
        asRow(0, j) = vectorMask(j);
      }
      Matrix row(1, input.size());
      std::copy(input.begin(), input.end(), row.data().begin());
      // The image has one row, so the first row of the result is the whole expected signal.
      const auto expected = greyMorphologyTextbookOpening(row, asRow)[0];

      Opening opening;
      opening.setMask(vectorMask);
      Vector opened = input;
      opening.apply(opened);
      EXPECT_EQ(toStd(opened), expected) << "mask " << maskLength << (allTrue ? " all true" : "");

      WhiteTopHat topHat;
      topHat.setMask(vectorMask);
      Vector hat = input;
      topHat.apply(hat);
      for (std::size_t i = 0; i < input.size(); ++i) {
        // Rebuilds the top-hat from the reference opening, not from the filter's own result above.
        EXPECT_EQ(hat(i), input(i) - expected[i]);
      }
    }
  }
}

TEST(GreyMorphology, BorderModeOfAnOpeningReachesItsMembers) {
  Opening opening;
  opening.setMask(makeVector<bool>({true, true, true}));
  // The qualified name picks the setter of the vector mask's base class. The opening must pass the
  // mode on to both its erosion and its dilatation.
  opening.filtering::IMaskVectorFilter<bool>::setBorderMode(filtering::ZEROS);
  Vector v = makeVector({1.0, 2.0, 3.0});
  opening.apply(v);
  // Eroded with zero borders: (0, 1, 0); dilated with zero borders: (1, 1, 1). Replicated
  // borders would give (1, 2, 2).
  EXPECT_EQ(toStd(v), (std::vector<double>{1, 1, 1}));
  Vector w = makeVector({4.0, 4.0, 4.0});
  // The border mode is not set again, so it has to survive a new mask: had it fallen back to
  // replicated borders, the constant signal would stay at 4.
  opening.setMask(makeVector<bool>({true, true, true, true, true}));
  opening.apply(w);
  // Eroded: all 0 (every window reaches a zero border); dilated: (0, 0, 0).
  EXPECT_EQ(toStd(w), (std::vector<double>{0, 0, 0}));
}

}  // namespace
}  // namespace tavri::math::morphology
