/*
 * Checks the starting matrices for the factorizations: SVD-based, random and all ones. The SVD
 * start is compared with a plain reimplementation built on an independent SVD, then probed with
 * small matrices whose results can be worked out by hand. The random start is checked against
 * std::rand, so those tests depend on the global generator being reseeded before each draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "tavri/math/componentanalysis/MatrixInitialization.h"
#include "tests/tavri/math/MatrixFixtures.h"
#include "tests/tavri/math/componentanalysis/FactorizationFixtures.h"

namespace tavri::math::componentanalysis {
namespace {

// NNDSVD from a Jacobi SVD, whose singular vectors may carry other signs than the library's:
// the choice between positive and negative parts does not depend on them.
std::pair<SampleMatrix, SampleMatrix> textbookNndsvda(const SampleMatrix& data, std::size_t k) {
  const std::size_t m = data.size1(), n = data.size2();
  const test::TextbookSvd svd = test::textbookSvd(data);
  SampleMatrix w = boost::numeric::ublas::zero_matrix<double>(m, k);
  SampleMatrix h = boost::numeric::ublas::zero_matrix<double>(k, n);
  // Components past the number of singular values are skipped here, stay zero and receive the mean
  // in the fill step at the end.
  for (std::size_t c = 0; c < std::min(k, svd.sigma.size()); ++c) {
    std::vector<double> xp(m), xn(m), yp(n), yn(n);
    for (std::size_t i = 0; i < m; ++i) {
      // Non-negative data have a leading singular pair whose entries share one sign, so the
      // absolute value only removes the arbitrary sign. The negative parts are then zero and the
      // positive branch is taken for this component.
      const double x = c == 0 ? std::abs(svd.u(i, c)) : svd.u(i, c);
      xp[i] = std::max(x, 0.0);
      xn[i] = std::max(-x, 0.0);
    }
    for (std::size_t j = 0; j < n; ++j) {
      const double y = c == 0 ? std::abs(svd.v(j, c)) : svd.v(j, c);
      yp[j] = std::max(y, 0.0);
      yn[j] = std::max(-y, 0.0);
    }
    auto norm = [](const std::vector<double>& v) {
      double sum = 0.0;
      for (double x : v) sum += x * x;
      return std::sqrt(sum);
    };
    const double mp = norm(xp) * norm(yp), mn = norm(xn) * norm(yn);
    // Flipping the signs of u and v together swaps mp with mn and the parts with them, so the same
    // vectors are chosen either way.
    const bool positive = mp >= mn;
    const std::vector<double>& x = positive ? xp : xn;
    const std::vector<double>& y = positive ? yp : yn;
    // Splits the weight evenly between the factors: scale squared is sigma times both norms, so
    // column c of W times row c of H gives sigma · x · yᵀ for the chosen parts.
    const double scale = std::sqrt((positive ? mp : mn) * svd.sigma[c]);
    for (std::size_t i = 0; i < m; ++i) w(i, c) = scale * x[i] / norm(x);
    for (std::size_t j = 0; j < n; ++j) h(c, j) = scale * y[j] / norm(y);
  }
  double sum = 0.0;
  for (double x : data.data()) sum += x;
  // Multiplicative updates can never move an entry away from zero, so exact zeros are replaced by
  // the mean of the data.
  for (double& x : w.data()) x = x == 0.0 ? sum / (m * n) : x;
  for (double& x : h.data()) x = x == 0.0 ? sum / (m * n) : x;
  return {w, h};
}

TEST(SvdInitialization, AgreesWithATextbookNndsvda) {
  const SampleMatrix data = test::uniformMatrix(30, 20, 5);
  const auto [w, h] = svdInitialization(data, 6);
  const auto [expectedW, expectedH] = textbookNndsvda(data, 6);
  tavri::test::expectMatrixNear(w, expectedW, 1e-9);
  tavri::test::expectMatrixNear(h, expectedH, 1e-9);
  for (double x : w.data()) EXPECT_GT(x, 0.0);
  for (double x : h.data()) EXPECT_GT(x, 0.0);
}

TEST(SvdInitialization, ComponentsBeyondTheSingularTripletsAreTheDataMean) {
  // 2 × 3 data have two singular triplets; components 2 to 4 hold only the mean 21 / 6.
  const SampleMatrix data = tavri::test::samplesFromRows({{1, 2, 3}, {4, 5, 6}});
  const auto [w, h] = svdInitialization(data, 5);
  // ASSERT rather than EXPECT, because the loops below index by these sizes.
  ASSERT_EQ(w.size1(), 2u);
  ASSERT_EQ(w.size2(), 5u);
  ASSERT_EQ(h.size1(), 5u);
  ASSERT_EQ(h.size2(), 3u);
  for (std::size_t c = 2; c < 5; ++c) {
    // Exact comparison works because 21 / 6 = 3.5 has an exact binary representation.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(w(i, c), 3.5);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(h(c, j), 3.5);
  }
  for (double x : w.data()) EXPECT_TRUE(std::isfinite(x) && x > 0.0);
  for (double x : h.data()) EXPECT_TRUE(std::isfinite(x) && x > 0.0);
}

TEST(SvdInitialization, ZeroDataStayZero) {
  const auto [w, h] = svdInitialization(SampleMatrix(boost::numeric::ublas::zero_matrix<double>(3, 4)), 2);
  // The mean is 0 as well, so filling changes nothing. The comparison would also fail on a NaN
  // from dividing by a zero norm.
  for (double x : w.data()) EXPECT_EQ(x, 0.0);
  for (double x : h.data()) EXPECT_EQ(x, 0.0);
}

TEST(SvdInitialization, ComponentWithoutPositiveOrNegativeProductIsTheMean) {
  // Second triplet: u = ±(0, 1), v = ∓(0, 1), so ‖x₊‖·‖y₊‖ = ‖x₋‖·‖y₋‖ = 0 and one part has
  // norm 0. The component stays zero and becomes the mean (2 − 1) / 4 instead of 0 / 0.
  const auto [w, h] = svdInitialization(tavri::test::samplesFromRows({{2, 0}, {0, -1}}), 2);
  // The first triplet has sigma 2 and u = v = (1, 0) up to sign, which gives √2 in the corner; the
  // zero below it is filled with the mean 0.25.
  tavri::test::expectMatrixNear(w, tavri::test::samplesFromRows({{std::sqrt(2.0), 0.25}, {0.25, 0.25}}), 1e-15);
  tavri::test::expectMatrixNear(h, tavri::test::samplesFromRows({{std::sqrt(2.0), 0.25}, {0.25, 0.25}}), 1e-15);
}

TEST(RandomMatrix, DrawsFromTheRuntimeColumnAfterColumn) {
  std::srand(9);
  const SampleMatrix drawn = randomMatrix(2, 3);
  std::srand(9);
  SampleMatrix expected(2, 3);
  // Columns form the outer loop, so the second draw belongs to (1, 0) and the third to (0, 1).
  // Swapping the loops would put the same values in other places.
  for (std::size_t j = 0; j < 3; ++j) {
    for (std::size_t i = 0; i < 2; ++i) expected(i, j) = std::rand();
  }
  test::expectSameMatrix(drawn, expected);
}

TEST(RandomMatrix, ASeededSourceRepeatsItsValues) {
  SampleMatrix first, second;
  {
    const test::ScopedRandomSeed seed(3);
    first = randomMatrix(4, 5);
  }
  {
    const test::ScopedRandomSeed seed(3);
    second = randomMatrix(4, 5);
  }
  test::expectSameMatrix(first, second);
  for (double x : first.data()) {
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, RAND_MAX);
    // The values are raw integers from the generator, not scaled to the unit interval.
    EXPECT_EQ(x, std::floor(x));
  }
  // Guards against a matrix filled with one repeated draw, which would pass the checks above.
  EXPECT_NE(first(0, 0), first(1, 0));
}

TEST(OnesMatrix, HoldsOnlyOnes) {
  test::expectSameMatrix(onesMatrix(2, 2), tavri::test::samplesFromRows({{1, 1}, {1, 1}}));
}

}  // namespace
}  // namespace tavri::math::componentanalysis
