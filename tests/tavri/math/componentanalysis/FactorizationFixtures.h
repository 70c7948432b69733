/*
 * Supplies repeatable inputs and plainly written reference results for matrix factorisations.
 * Matrices come from a seeded generator, while a scope guard controls the separate random source
 * of the code under test. The reference SVD handles wide matrices through the transpose helper,
 * and the final comparison is exact, without a tolerance.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/componentanalysis/RandomSource.h"

namespace tavri::math::componentanalysis::test {

/// Seeds the random initialisation of the calling thread for one scope.
class ScopedRandomSeed {
public:
  explicit ScopedRandomSeed(std::uint32_t seed) { RandomSource::seed(seed); }
  // Returns to the runtime source, not to an earlier seed, so an inner scope also ends the seeding
  // of an outer one.
  ~ScopedRandomSeed() { RandomSource::useRuntime(); }
  ScopedRandomSeed(const ScopedRandomSeed&) = delete;
  ScopedRandomSeed& operator=(const ScopedRandomSeed&) = delete;
};

/// rows × columns matrix of uniform values in [low, high) from a seeded generator.
inline SampleMatrix uniformMatrix(std::size_t rows, std::size_t columns, std::uint32_t seed, double low = 0.0,
                                  double high = 1.0) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(low, high);
  SampleMatrix matrix(rows, columns);
  // The fill order is part of the result: swapping the loops would give another matrix for the
  // same seed.
  for (std::size_t j = 0; j < columns; ++j) {
    for (std::size_t i = 0; i < rows; ++i) matrix(i, j) = value(generator);
  }
  return matrix;
}

/// a · b by the triple loop.
inline SampleMatrix textbookProduct(const SampleMatrix& a, const SampleMatrix& b) {
  // Needs a.size2() == b.size1(), which is not checked.
  SampleMatrix result(a.size1(), b.size2());
  for (std::size_t i = 0; i < a.size1(); ++i) {
    for (std::size_t j = 0; j < b.size2(); ++j) {
      double sum = 0.0;
      for (std::size_t l = 0; l < a.size2(); ++l) sum += a(i, l) * b(l, j);
      result(i, j) = sum;
    }
  }
  return result;
}

inline SampleMatrix textbookTranspose(const SampleMatrix& a) {
  SampleMatrix result(a.size2(), a.size1());
  for (std::size_t i = 0; i < a.size1(); ++i) {
    for (std::size_t j = 0; j < a.size2(); ++j) result(j, i) = a(i, j);
  }
  return result;
}

/// Thin SVD a = u · diag(sigma) · vᵀ with sigma descending.
struct TextbookSvd {
  // For an m × n matrix and k = min(m, n), u is m × k, sigma has k values and v is n × k.
  SampleMatrix u;
  std::vector<double> sigma;
  SampleMatrix v;
};

/// One-sided Jacobi (Hestenes): rotates column pairs of a tall copy until all are orthogonal;
/// the column norms are the singular values. Wide matrices go through their transpose.
inline TextbookSvd textbookSvd(const SampleMatrix& a) {
  if (a.size1() < a.size2()) {
    // Transposing a = u · diag(sigma) · vᵀ swaps the roles of u and v, so they are swapped back on
    // return. The transpose is tall, so this recurses only once.
    TextbookSvd t = textbookSvd(textbookTranspose(a));
    return {t.v, t.sigma, t.u};
  }
  const std::size_t rows = a.size1();
  const std::size_t columns = a.size2();
  SampleMatrix work = a;
  // Collects the rotations applied to work, so work = a · v holds throughout, up to rounding.
  SampleMatrix v = boost::numeric::ublas::identity_matrix<double>(columns);
  for (int sweep = 0; sweep < 60; ++sweep) {
    double offDiagonal = 0.0;
    for (std::size_t p = 0; p + 1 < columns; ++p) {
      for (std::size_t q = p + 1; q < columns; ++q) {
        double alpha = 0.0, beta = 0.0, gamma = 0.0;
        for (std::size_t i = 0; i < rows; ++i) {
          alpha += work(i, p) * work(i, p);
          beta += work(i, q) * work(i, q);
          gamma += work(i, p) * work(i, q);
        }
        // Already orthogonal, as with a zero column; going on would divide by zero in zeta.
        if (gamma == 0.0) continue;
        offDiagonal = std::max(offDiagonal, std::abs(gamma) / std::sqrt(alpha * beta));
        const double zeta = (beta - alpha) / (2.0 * gamma);
        // The smaller root of t² + 2·zeta·t - 1 = 0, which keeps the angle within 45 degrees.
        // Columns (2, 1) and (1, 2) have alpha = beta = 5 and gamma = 4, so zeta = 0, t = 1 and c
        // = s = 0.707; they become orthogonal with norms 1 and 3.
        const double t = (zeta >= 0.0 ? 1.0 : -1.0) / (std::abs(zeta) + std::sqrt(1.0 + zeta * zeta));
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = c * t;
        for (std::size_t i = 0; i < rows; ++i) {
          const double x = work(i, p), y = work(i, q);
          work(i, p) = c * x - s * y;
          work(i, q) = s * x + c * y;
        }
        for (std::size_t i = 0; i < columns; ++i) {
          const double x = v(i, p), y = v(i, q);
          v(i, p) = c * x - s * y;
          v(i, q) = s * x + c * y;
        }
      }
    }
    // offDiagonal is the largest cosine met before rotating, so stopping means that a whole sweep
    // found the columns orthogonal.
    if (offDiagonal < 1e-15) break;
  }
  std::vector<double> norms(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    double sum = 0.0;
    for (std::size_t i = 0; i < rows; ++i) sum += work(i, c) * work(i, c);
    norms[c] = std::sqrt(sum);
  }
  std::vector<std::size_t> order(columns);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return norms[x] > norms[y]; });
  TextbookSvd result{SampleMatrix(rows, columns), std::vector<double>(columns), SampleMatrix(columns, columns)};
  for (std::size_t c = 0; c < columns; ++c) {
    const std::size_t from = order[c];
    result.sigma[c] = norms[from];
    // Scales the column to unit length, which presumes full column rank: each norm must be
    // non-zero.
    for (std::size_t i = 0; i < rows; ++i) result.u(i, c) = work(i, from) / norms[from];
    for (std::size_t i = 0; i < columns; ++i) result.v(i, c) = v(i, from);
  }
  return result;
}

/// Same shape and every element identical.
inline void expectSameMatrix(const SampleMatrix& actual, const SampleMatrix& expected) {
  // The shapes must match first, because std::equal reads as many elements from expected as actual
  // has.
  ASSERT_EQ(actual.size1(), expected.size1());
  ASSERT_EQ(actual.size2(), expected.size2());
  EXPECT_TRUE(std::equal(actual.data().begin(), actual.data().end(), expected.data().begin()));
}

}  // namespace tavri::math::componentanalysis::test
