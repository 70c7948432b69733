/*
 * Checks total-variation smoothing by Chambolle's dual iteration, on images and on spot graphs.
 * The image form is compared with a plain two-pass reference written here, and the graph form is
 * then compared with the image form on a raster turned into a graph. Hand-computed pairs, constant
 * inputs, refused strengths and a run on different thread counts cover the rest. The filter works
 * in place, so tests that need the input again copy it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/Chambolle.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeMatrix;
using test::makeVector;
using test::toStd;
using Matrix = boost::numeric::ublas::matrix<double>;

// Two-pass textbook iteration: all gradients from the previous primal values, then all dual
// updates, then the divergence of the new dual field.
Matrix chambolleTwoPass(const Matrix& m, double lambda, std::size_t iterations) {
  const std::size_t rows = m.size1();
  const std::size_t columns = m.size2();
  // The iteration works on values divided by lambda; the return line multiplies them back.
  Matrix d = m / lambda;
  Matrix pr(rows, columns, 0.0);
  Matrix pc(rows, columns, 0.0);
  for (std::size_t iteration = 0; iteration < iterations; ++iteration) {
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c) {
        // Forward differences with the step 0.25 already included. They are 0 on the last row or
        // column, so the dual values there stay 0.
        const double gr = r + 1 < rows ? 0.25 * (d(r + 1, c) - d(r, c)) : 0.0;
        const double gc = c + 1 < columns ? 0.25 * (d(r, c + 1) - d(r, c)) : 0.0;
        // Dividing by 1 plus the gradient length keeps the dual field bounded; a larger gradient
        // shrinks the update more.
        const double t = 1.0 / (1.0 + std::sqrt(gr * gr + gc * gc));
        pr(r, c) = (pr(r, c) - gr) * t;
        pc(r, c) = (pc(r, c) - gc) * t;
      }
    }
    // Needs its own pass: the gradients above read d at the next row and column, which must still
    // hold the values of the previous iteration.
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c) {
        const double above = r > 0 ? pr(r - 1, c) : 0.0;
        const double before = c > 0 ? pc(r, c - 1) : 0.0;
        // Subtracts the backward-difference divergence from the original data, not from the last
        // d. The image test compares for equality, so even another order of these additions could
        // break it in the last bit.
        d(r, c) = m(r, c) / lambda - (pr(r, c) - above + pc(r, c) - before);
      }
    }
  }
  return d * lambda;
}

// The 4-neighbour raster as a spot graph: x along columns, y along rows, unit distances.
SpotGraph chambolleRasterGraph(const Matrix& m) {
  SpotGraph graph;
  const std::size_t rows = m.size1();
  const std::size_t columns = m.size2();
  graph.values.resize(rows * columns);
  graph.neighbours.resize(rows * columns);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t k = r * columns + c;
      // The second channel is the negated first. The iteration only changes sign with its input,
      // so this channel must come out as the exact mirror; a gradient length shared between
      // channels would alter both.
      graph.values[k] = makeVector({m(r, c), -m(r, c)});
      auto& records = graph.neighbours[k];
      // A record holds the neighbour's index, its distance and the direction towards it. Spots on
      // the rim get fewer records, just as the image has no difference beyond its edge.
      if (c > 0) records.push_back({k - 1, 1.0, {-1, 0, 0}});
      if (c + 1 < columns) records.push_back({k + 1, 1.0, {1, 0, 0}});
      if (r > 0) records.push_back({k - columns, 1.0, {0, -1, 0}});
      if (r + 1 < rows) records.push_back({k + columns, 1.0, {0, 1, 0}});
    }
  }
  return graph;
}

TEST(ChambolleImage, TwoPixelExample) {
  // g^c = 0.25 * 10 = 2.5, t = 1 / 3.5, p^c = -2.5 / 3.5: the values become 5 / 7 and 65 / 7.
  Matrix image = makeMatrix({{0.0, 10.0}});
  Chambolle(1.0, 1).apply(image);
  EXPECT_NEAR(image(0, 0), 0.7142857, 1e-7);
  EXPECT_NEAR(image(0, 1), 9.2857143, 1e-7);
}

TEST(ChambolleImage, AgreesWithATwoPassIteration) {
  // A single pixel, a single row and a single column each lack neighbours along at least one axis.
  for (const auto& [rows, columns] : std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {1, 7}, {6, 1}, {9, 13}}) {
    const Matrix input = test::randomMatrix(rows, columns, 21);
    Matrix image = input;
    Chambolle(0.7, 12).apply(image);
    EXPECT_EQ(toStd(image), toStd(chambolleTwoPass(input, 0.7, 12))) << rows << "x" << columns;
  }
}

TEST(ChambolleImage, LeavesConstantTinyAndUniteratedImages) {
  Matrix constant(4, 5, 3.0);
  Chambolle(0.5, 10).apply(constant);
  EXPECT_THAT(toStd(constant), testing::Each(testing::Each(testing::DoubleEq(3.0))));

  Matrix single = makeMatrix({{4.5}});
  Chambolle(1.0, 10).apply(single);
  EXPECT_DOUBLE_EQ(single(0, 0), 4.5);

  const Matrix input = test::randomMatrix(3, 3, 2);
  Matrix untouched = input;
  // Without iterations the values may still be divided by 0.3 and multiplied back, as in the
  // reference, so the comparison allows for rounding.
  Chambolle(0.3, 0).apply(untouched);
  EXPECT_THAT(toStd(untouched)[1], testing::Pointwise(testing::DoubleEq(), toStd(input)[1]));
}

TEST(ChambolleImage, RefusesAStrengthOfZeroOrLess) {
  Matrix image(2, 2, 1.0);
  // The strength is a divisor, so 0 has no meaning. The lambda covers construction and apply,
  // whichever of them throws.
  EXPECT_THAT([&] { Chambolle(0.0, 3).apply(image); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Total-variation strength must be greater than 0, got 0")));
}

TEST(ChambolleGraph, TwoSpotExampleMatchesTheImage) {
  // The graph form of the two-pixel example: the same numbers along the x axis.
  SpotGraph graph;
  graph.values = {makeVector({0.0}), makeVector({10.0})};
  // The two records point in opposite directions along x; the difference runs from spot 0 to spot
  // 1, as it does from left to right in the image.
  graph.neighbours = {{{1, 1.0, {1, 0, 0}}}, {{0, 1.0, {-1, 0, 0}}}};
  Chambolle(1.0, 1).apply(graph);
  EXPECT_NEAR(graph.values[0](0), 0.7142857, 1e-7);
  EXPECT_NEAR(graph.values[1](0), 9.2857143, 1e-7);
}

TEST(ChambolleGraph, OnARasterAgreesWithTheImageIterationPerChannel) {
  const Matrix input = test::randomMatrix(7, 9, 8);
  SpotGraph graph = chambolleRasterGraph(input);
  // One filter object serves both forms, so nothing from the graph call may carry over into the
  // image call.
  Chambolle filter(0.9, 10);
  filter.apply(graph);
  Matrix image = input;
  filter.apply(image);
  for (std::size_t r = 0; r < 7; ++r) {
    for (std::size_t c = 0; c < 9; ++c) {
      EXPECT_NEAR(graph.values[r * 9 + c](0), image(r, c), 1e-12);
      EXPECT_NEAR(graph.values[r * 9 + c](1), -image(r, c), 1e-12);
    }
  }
}

TEST(ChambolleGraph, RecordsWithoutDirectionTakePartInNoMean) {
  const Matrix input = test::randomMatrix(3, 4, 9);
  SpotGraph plain = chambolleRasterGraph(input);
  SpotGraph withTwin = plain;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Spot 5 is row 1, column 1 of the 3 × 4 raster and spot 6 is its right neighbour. The extra
  // record stands before the real ones. Counted in a mean it would change the divisor, and its NaN
  // would spread and fail the equality below.
  withTwin.neighbours[5].insert(withTwin.neighbours[5].begin(), Neighbour{6, 0.0, {nan, nan, nan}});
  Chambolle filter(1.0, 5);
  filter.apply(plain);
  filter.apply(withTwin);
  for (std::size_t k = 0; k < plain.values.size(); ++k) {
    EXPECT_EQ(toStd(withTwin.values[k]), toStd(plain.values[k]));
  }
}

TEST(ChambolleGraph, PerSpotWeightsAreThePerSpotStrengths) {
  const Matrix input = test::randomMatrix(4, 4, 10);
  SpotGraph weighted = chambolleRasterGraph(input);
  SpotGraph uniform = weighted;
  Chambolle(0.4, 6).apply(uniform);
  // The strength of 99 must have no effect once weights are given: 16 weights of 0.4 have to
  // reproduce the uniform filter bit for bit in value.
  Chambolle(99.0, 6).apply(weighted, std::vector<double>(16, 0.4));
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(toStd(weighted.values[k]), toStd(uniform.values[k]));
  }
  EXPECT_THAT([&] { Chambolle(1.0, 1).apply(weighted, std::vector<double>(3, 1.0)); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Total-variation filter got 3 weights for 16 spots")));
  std::vector<double> negative(16, 1.0);
  // One bad weight among 16 is enough for a refusal, and the message quotes that weight.
  negative[7] = -1.0;
  EXPECT_THAT([&] { Chambolle(1.0, 1).apply(weighted, negative); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Total-variation strength must be greater than 0, got -1")));
}

TEST(ChambolleGraph, LeavesGraphsWithoutNeighboursOrSpotsAndConstantChannels) {
  SpotGraph lonely;
  lonely.values = {makeVector({1.0, 2.0}), makeVector({5.0, -3.0})};
  lonely.neighbours = {{}, {}};
  Chambolle(0.5, 10).apply(lonely);
  EXPECT_EQ(toStd(lonely.values[1]), (std::vector<double>{5.0, -3.0}));

  SpotGraph empty;
  Chambolle(0.5, 10).apply(empty);
  EXPECT_TRUE(empty.values.empty());

  SpotGraph constant = chambolleRasterGraph(Matrix(3, 3, 2.0));
  // Dividing 2 by 0.1 and multiplying back may round, hence the comparison to within a few units
  // in the last place.
  Chambolle(0.1, 10).apply(constant);
  for (const auto& values : constant.values) {
    EXPECT_DOUBLE_EQ(values(0), 2.0);
  }
}

TEST(ChambolleGraph, ResultsDoNotDependOnTheThreadCountWhichStaysAsItWas) {
  // 256 x 256 spots: enough for the iteration to go parallel.
  const Matrix input = test::randomMatrix(256, 256, 12);
  const SpotGraph graph = chambolleRasterGraph(input);
  bool countKept = false;
  const auto [single, all] = test::runOnOneAndAllThreads<std::vector<double>>(
      [&] {
        // The action runs twice and apply works in place, so each run needs a fresh copy of the
        // graph.
        SpotGraph copy = graph;
        Chambolle(0.5, 10).apply(copy);
        std::vector<double> out;
        for (const auto& values : copy.values) {
          out.insert(out.end(), values.begin(), values.end());
        }
        return out;
      },
      countKept);
  // Compares bit patterns, which is stricter than ==: a zero of the other sign would fail too.
  EXPECT_TRUE(test::sameBits(single, all));
  EXPECT_TRUE(countKept);
}

}  // namespace
}  // namespace tavri::math::filtering
