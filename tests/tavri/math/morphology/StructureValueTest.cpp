#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/morphology/ConnectedComponents.h"
#include "tavri/math/morphology/Dilatation.h"
#include "tavri/math/morphology/Erosion.h"
#include "tavri/math/morphology/ImageEqualization.h"
#include "tavri/math/morphology/StructureValue.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::morphology {
namespace {

using filtering::test::makeMatrix;
using filtering::test::toStd;
using Matrix = boost::numeric::ublas::matrix<double>;

Matrix structureValueImage(std::size_t rows, std::size_t columns,
                           std::initializer_list<std::tuple<std::size_t, std::size_t, double>> pixels) {
  Matrix image(rows, columns, 0.0);
  for (const auto& [r, c, value] : pixels) {
    image(r, c) = value;
  }
  return image;
}

Matrix structureValueBlock(std::size_t size, std::size_t first, std::size_t width, double value) {
  Matrix image(size, size, 0.0);
  for (std::size_t r = first; r < first + width; ++r) {
    for (std::size_t c = first; c < first + width; ++c) {
      image(r, c) = value;
    }
  }
  return image;
}

TEST(EqualizeHistogram, SpreadsValuesOverTheOutputRange) {
  std::vector<double> values = {0, 1, 2, 3};
  equalizeHistogram(values, 4, 0.0, 1.0);
  EXPECT_EQ(values, (std::vector<double>{0, 1.0 / 3.0, 2.0 / 3.0, 1}));

  // An output range of zero width becomes the range of the values.
  std::vector<double> own = {0, 1, 2, 3};
  equalizeHistogram(own, 4, 5.0, 5.0);
  EXPECT_EQ(own, (std::vector<double>{0, 1, 2, 3}));
}

TEST(EqualizeHistogram, EqualValuesAreNotNumbersAndTooFewBinsAreRefused) {
  std::vector<double> equal = {2, 2, 2};
  equalizeHistogram(equal, 256, 0.0, 1.0);
  EXPECT_TRUE(std::isnan(equal[0]));
  auto oneBin = [] {
    std::vector<double> values = {1, 2};
    equalizeHistogram(values, 1, 0.0, 1.0);
  };
  EXPECT_THAT(oneBin, testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Histogram equalisation needs at least 2 bins, got 1")));
}

TEST(ClipToQuantiles, ClampsToTheSortedValuesAtTheQuantileIndices) {
  std::vector<double> values;
  for (int v = 100; v >= 1; --v) {
    values.push_back(v);
  }
  clipToQuantiles(values, 0.01, 0.99);
  // Indices ceil(100 * 0.99 - 1) = 98 (value 99) and max(0, ceil(1 - 1)) = 0 (value 1).
  EXPECT_EQ(values.front(), 99.0);
  EXPECT_EQ(values.back(), 1.0);
  EXPECT_EQ(values[1], 99.0);
  EXPECT_EQ(values[2], 98.0);

  std::vector<double> none;
  clipToQuantiles(none, 0.01, 0.99);
  EXPECT_TRUE(none.empty());
}

TEST(CountConnectedComponents, JoinsEdgeNeighboursOnly) {
  EXPECT_EQ(countConnectedComponents(structureValueImage(4, 4, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {3, 3, 1}})), 2U);
  EXPECT_EQ(countConnectedComponents(structureValueImage(2, 2, {{0, 0, 1}, {1, 1, -1}})), 2U);
  EXPECT_EQ(countConnectedComponents(Matrix(3, 3, 0.0)), 0U);
  EXPECT_EQ(countConnectedComponents(Matrix(0, 0)), 0U);
  // One component across the whole image: the fill must not recurse per pixel.
  EXPECT_EQ(countConnectedComponents(Matrix(600, 600, 1.0)), 1U);
}

TEST(StructureValue, CrossDilatationThenSquareErosionCleansSmallBlobs) {
  Dilatation dilatation;
  dilatation.setMask(makeMatrix<bool>({{false, true, false}, {true, true, true}, {false, true, false}}));
  Erosion erosion;
  erosion.setMask(boost::numeric::ublas::matrix<bool>(3, 3, true));
  auto clean = [&](Matrix image) {
    dilatation.apply(image);
    erosion.apply(image);
    return image;
  };
  EXPECT_THAT(toStd(clean(structureValueBlock(9, 4, 1, 1.0))), testing::Each(testing::Each(0.0)));
  EXPECT_THAT(toStd(clean(structureValueBlock(9, 3, 2, 1.0))), testing::Each(testing::Each(0.0)));
  EXPECT_EQ(toStd(clean(structureValueBlock(9, 3, 3, 1.0))),
            toStd(structureValueImage(9, 9, {{3, 4, 1}, {4, 3, 1}, {4, 4, 1}, {4, 5, 1}, {5, 4, 1}})));
}

TEST(StructureValue, IsZeroWhenItCannotBeFormed) {
  const Matrix block = structureValueBlock(9, 2, 5, 1.0);
  EXPECT_EQ(StructureValue(1).compute(block), 0.0);
  EXPECT_EQ(StructureValue(0).compute(block), 0.0);
  EXPECT_EQ(StructureValue(5).compute(structureValueImage(5, 5, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}})), 0.0);
  EXPECT_EQ(StructureValue(5).compute(Matrix(4, 4, 3.0)), 0.0);
  EXPECT_EQ(StructureValue(5).compute(Matrix(0, 0)), 0.0);

  // 100 of 101 bright pixels share one value: the clipped values are all equal, their
  // equalised values are not numbers, and no pixel passes a threshold.
  Matrix flat(11, 11, 0.0);
  for (std::size_t k = 0; k < 100; ++k) {
    flat(k / 11, k % 11) = 5.0;
  }
  flat(10, 10) = 6.0;
  EXPECT_EQ(StructureValue(4).compute(flat), 0.0);
}

TEST(StructureValue, CountsBrightPixelsPerComponentOverTheLevels) {
  // A 5 x 5 block: a ring of 16 pixels at 1 around a 3 x 3 core at 2. Equalised, the ring
  // becomes 0 and the core 1. Level t = 0 keeps the core, which the cleaning turns into one
  // plus-shaped component; a level at t = 1 keeps nothing. P = 25.
  Matrix image = structureValueBlock(9, 2, 5, 1.0);
  for (std::size_t r = 3; r < 6; ++r) {
    for (std::size_t c = 3; c < 6; ++c) {
      image(r, c) = 2.0;
    }
  }
  EXPECT_EQ(StructureValue(2).compute(image), 25.0 * 2 / 1);  // levels 0 and 1
  EXPECT_EQ(StructureValue(3).compute(image), 25.0 * 3 / 2);  // levels 0, 0.5 and 1

  // Two separate cores double the components at every level that keeps them and the pixels.
  Matrix twice(9, 20, 0.0);
  for (std::size_t r = 0; r < 9; ++r) {
    for (std::size_t c = 0; c < 9; ++c) {
      twice(r, c) = image(r, c);
      twice(r, c + 11) = image(r, c);
    }
  }
  EXPECT_EQ(StructureValue(2).compute(twice), 50.0 * 2 / 2);
}

}  // namespace
}  // namespace tavri::math::morphology
