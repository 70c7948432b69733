/*
 * Checks ompConvolution against an independent, slow reference and against results worked out by
 * hand. The helpers write the convolution out as one dense atom per signal position, run a greedy
 * pursuit over these atoms that refits the chosen ones together at each step, and return support
 * and coefficients. The first test compares support, coefficients and residual with that
 * reference. The later tests use tiny inputs to pin down the stopping rules, the callback
 * sequence, what a cancelled run returns and the refusal of values that are not finite.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"
#include "tavri/math/filtering/OmpConvolution.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeVector;
using test::toStd;
using Vector = boost::numeric::ublas::vector<double>;

// Column k of the dense operator: the (odd) kernel placed around k, zero outside the signal.
std::vector<std::vector<double>> ompDenseAtoms(std::vector<double> kernel, std::size_t n) {
  // A kernel of 4 entries becomes 5; size / 2 is 2 either way, so the centre stays at index 2 and
  // the extra entry adds only a zero.
  if (kernel.size() % 2 == 0) {
    kernel.push_back(0.0);
  }
  const auto h = static_cast<std::ptrdiff_t>(kernel.size() / 2);
  std::vector<std::vector<double>> atoms(n, std::vector<double>(n, 0.0));
  for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(n); ++k) {
    for (std::ptrdiff_t j = 0; j < static_cast<std::ptrdiff_t>(kernel.size()); ++j) {
      // The kernel runs backwards along the signal: with 5 entries h is 2, so kernel[0] lands on k
      // + 2 and kernel[4] on k - 2.
      const std::ptrdiff_t i = k + h - j;
      // Atoms near an end are cut off, neither wrapped nor rescaled: with n = 120, a 9-entry
      // kernel at k = 118 keeps only positions 114 to 119. The signed index lets i fall below zero
      // for this test.
      if (i >= 0 && i < static_cast<std::ptrdiff_t>(n)) {
        atoms[k][i] = kernel[j];
      }
    }
  }
  return atoms;
}

double ompDot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sum += a[i] * b[i];
  }
  return sum;
}

// Solves G x = b by Gaussian elimination with partial pivoting.
std::vector<double> ompSolve(std::vector<std::vector<double>> g, std::vector<double> b) {
  // Both arguments are copies, so the elimination may overwrite them. g must be m x m and
  // invertible, because every pivot is used as a divisor.
  const std::size_t m = b.size();
  for (std::size_t col = 0; col < m; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < m; ++r) {
      if (std::abs(g[r][col]) > std::abs(g[pivot][col])) pivot = r;
    }
    std::swap(g[col], g[pivot]);
    // The right-hand side has to follow its row, or the equations would no longer belong together.
    std::swap(b[col], b[pivot]);
    for (std::size_t r = col + 1; r < m; ++r) {
      const double factor = g[r][col] / g[col][col];
      for (std::size_t c = col; c < m; ++c) g[r][c] -= factor * g[col][c];
      b[r] -= factor * b[col];
    }
  }
  std::vector<double> x(m);
  // Testing before the decrement lets the unsigned r visit m - 1 down to 0; each x[c] with c > r
  // is already known by then.
  for (std::size_t r = m; r-- > 0;) {
    double sum = b[r];
    for (std::size_t c = r + 1; c < m; ++c) sum -= g[r][c] * x[c];
    x[r] = sum / g[r][r];
  }
  return x;
}

// The support lists indices in the order they were chosen, while the coefficients are indexed by
// signal position, with 0 where no atom was taken.
struct OmpTextbookResult {
  std::vector<std::size_t> support;
  std::vector<double> coefficients;
};

// Textbook OMP over the dense atoms: normal equations solved afresh at every step.
OmpTextbookResult ompTextbook(const std::vector<std::vector<double>>& atoms, const std::vector<double>& y,
                              std::size_t maxAtoms, double tolerance) {
  OmpTextbookResult out;
  std::vector<double> residual = y;
  std::vector<double> beta;
  for (std::size_t step = 0; step < maxAtoms && step < y.size(); ++step) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < atoms.size(); ++k) {
      // The strict comparison gives a tie to the lowest index. Atoms are not normalised, so one
      // cut off at the border competes with its raw correlation.
      if (std::abs(ompDot(atoms[k], residual)) > std::abs(ompDot(atoms[best], residual))) best = k;
    }
    // Tested before the atom is recorded, so one that only reaches the tolerance leaves no trace
    // in the support.
    if (tolerance >= std::abs(ompDot(atoms[best], residual))) break;
    out.support.push_back(best);
    const std::size_t m = out.support.size();
    std::vector<std::vector<double>> gram(m, std::vector<double>(m));
    std::vector<double> rhs(m);
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < m; ++b) gram[a][b] = ompDot(atoms[out.support[a]], atoms[out.support[b]]);
      // Projects y, not the residual: the solution holds the full coefficients of all chosen
      // atoms, not corrections to the previous ones.
      rhs[a] = ompDot(atoms[out.support[a]], y);
    }
    beta = ompSolve(gram, rhs);
    // A refit also changes the earlier coefficients, so the subtraction starts again from y;
    // continuing from the old residual would subtract those atoms twice.
    residual = y;
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t i = 0; i < y.size(); ++i) residual[i] -= beta[a] * atoms[out.support[a]][i];
    }
  }
  out.coefficients.assign(y.size(), 0.0);
  // beta follows the order of the support. If the first step already stops, both are empty and the
  // zeros stand.
  for (std::size_t a = 0; a < out.support.size(); ++a) out.coefficients[out.support[a]] = beta[a];
  return out;
}

std::vector<double> ompGaussian(double sigma, std::size_t length) {
  std::vector<double> kernel(length);
  const double centre = static_cast<double>(length - 1) / 2.0;
  for (std::size_t j = 0; j < length; ++j) {
    kernel[j] = std::exp(-0.5 * std::pow((static_cast<double>(j) - centre) / sigma, 2));
  }
  return kernel;
}

TEST(OmpConvolution, ChoosesTheSameAtomsAsATextbookPursuitOverTheDenseOperator) {
  std::mt19937 engine(12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The four-entry kernel is the asymmetric one: it exposes a missing reversal, which the
  // symmetric Gaussians cannot.
  for (const auto& kernel : {ompGaussian(1.5, 9), ompGaussian(3.0, 31), std::vector<double>{1.0, -0.5, 2.0, 0.7}}) {
    const std::size_t n = 120;
    const auto atoms = ompDenseAtoms(kernel, n);
    std::vector<double> y(n, 0.0);
    // Atoms 30 and 33 overlap for all three kernels, and atom 118 is cut off by the end of the
    // signal.
    for (const std::size_t peak : {5U, 30U, 33U, 61U, 100U, 118U}) {
      const double height = 1.0 + 9.0 * unit(engine);
      for (std::size_t i = 0; i < n; ++i) y[i] += height * atoms[peak][i];
    }
    // Noise of at most 0.025 either way, far above the tolerance of 1e-10. The limit of 15 atoms
    // exceeds the six peaks, so both pursuits must also agree on atoms beyond them.
    for (double& value : y) value += 0.05 * (unit(engine) - 0.5);

    Vector signal(n);
    std::copy(y.begin(), y.end(), signal.begin());
    Vector kernelVector(kernel.size());
    std::copy(kernel.begin(), kernel.end(), kernelVector.begin());
    NoCallback callback;
    const OmpResult result = ompConvolution(kernelVector, signal, 15, 1e-10, callback);
    const OmpTextbookResult expected = ompTextbook(atoms, y, 15, 1e-10);

    EXPECT_EQ(result.support, expected.support) << "kernel of " << kernel.size();
    EXPECT_THAT(toStd(result.coefficients), testing::Pointwise(testing::DoubleNear(1e-8), expected.coefficients));
    // The reference does not return its residual, so it is rebuilt from the expected coefficients.
    std::vector<double> residual = y;
    for (std::size_t a = 0; a < expected.support.size(); ++a) {
      for (std::size_t i = 0; i < n; ++i) residual[i] -= expected.coefficients[expected.support[a]] * atoms[expected.support[a]][i];
    }
    EXPECT_THAT(toStd(result.residual), testing::Pointwise(testing::DoubleNear(1e-8), residual));
  }
}

TEST(OmpConvolution, FindsOnePlacedKernelInOneStep) {
  // 2.5 times the kernel around position 7: one atom explains everything, after which no
  // correlation exceeds 1e-10.
  const Vector kernel = makeVector({1.0, 2.0, 3.0, 2.0, 1.0});
  Vector y(20, 0.0);
  // Fills positions 5 to 9. The kernel's squared norm is 19, so the correlation at 7 is 2.5 * 19 =
  // 47.5, against 40 one place to either side, and 47.5 / 19 gives back 2.5.
  for (std::size_t j = 0; j < 5; ++j) y(7 + 2 - j) = 2.5 * kernel(j);
  NoCallback callback;
  const OmpResult result = ompConvolution(kernel, y, 5, 1e-10, callback);
  EXPECT_THAT(result.support, testing::ElementsAre(7));
  EXPECT_NEAR(result.coefficients(7), 2.5, 1e-12);
  EXPECT_THAT(toStd(result.residual), testing::Each(testing::DoubleNear(0.0, 1e-12)));
}

TEST(OmpConvolution, ZeroSignalAndNoAtomsFitNothing) {
  NoCallback callback;
  const OmpResult zero = ompConvolution(makeVector({1.0, 2.0, 1.0}), Vector(6, 0.0), 4, 1e-10, callback);
  EXPECT_TRUE(zero.support.empty());
  EXPECT_EQ(toStd(zero.coefficients), std::vector<double>(6, 0.0));
  EXPECT_EQ(toStd(zero.residual), std::vector<double>(6, 0.0));

  const Vector y = makeVector({1.0, -3.0, 2.0});
  // With no atoms allowed the residual is the untouched signal, and the coefficients still have
  // its full length.
  const OmpResult none = ompConvolution(makeVector({1.0, 2.0, 1.0}), y, 0, 1e-10, callback);
  EXPECT_TRUE(none.support.empty());
  EXPECT_EQ(toStd(none.coefficients), std::vector<double>(3, 0.0));
  EXPECT_EQ(toStd(none.residual), toStd(y));
}

TEST(OmpConvolution, UnitKernelTakesTheLargestEntriesAndNeverMoreThanTheSignalHas) {
  const Vector y = makeVector({0.5, -4.0, 3.0, 1.0, -2.0});
  NoCallback callback;
  // The atoms are unit vectors, so each correlation is the entry itself: magnitudes 4, 3 and 2 are
  // taken in that order, and the arithmetic is exact.
  const OmpResult three = ompConvolution(makeVector({1.0}), y, 3, 1e-10, callback);
  EXPECT_THAT(three.support, testing::ElementsAre(1, 2, 4));
  EXPECT_EQ(toStd(three.residual), (std::vector<double>{0.5, 0, 0, 1.0, 0}));
  EXPECT_EQ(toStd(three.coefficients), (std::vector<double>{0, -4.0, 3.0, 0, -2.0}));

  // A negative tolerance never stops the pursuit; the length of the signal does.
  const OmpResult all = ompConvolution(makeVector({1.0}), y, 50, -1.0, callback);
  EXPECT_EQ(all.support.size(), 5U);
  EXPECT_EQ(toStd(all.coefficients), toStd(y));
}

TEST(OmpConvolution, StopsAtAnAtomThatAddsNothingNew) {
  NoCallback callback;
  // On two entries the kernel (1, 1, 1) gives both shifts the atom (1, 1). The first fit
  // leaves the residual (-0.5, 0.5), orthogonal to it: both correlations are equal (0 up
  // to rounding) and the lowest index, already chosen, leads. A tolerance of -1 would not stop the pursuit.
  const OmpResult chosenAgain = ompConvolution(makeVector({1.0, 1.0, 1.0}), makeVector({1.0, 2.0}), 5, -1.0, callback);
  EXPECT_THAT(chosenAgain.support, testing::ElementsAre(0));
  // The correlation 1 + 2 = 3 over the squared norm 2 gives 1.5. The second coefficient is exactly
  // 0 because its atom was never taken.
  EXPECT_THAT(toStd(chosenAgain.coefficients), testing::ElementsAre(testing::DoubleNear(1.5, 1e-15), 0.0));
  EXPECT_THAT(toStd(chosenAgain.residual),
              testing::ElementsAre(testing::DoubleNear(-0.5, 1e-15), testing::DoubleNear(0.5, 1e-15)));

  // A zero kernel has only zero atoms: the first one is dependent and is not taken.
  const Vector y = makeVector({1.0, 2.0, 3.0});
  const OmpResult dependent = ompConvolution(makeVector({0.0}), y, 5, -1.0, callback);
  EXPECT_TRUE(dependent.support.empty());
  EXPECT_EQ(toStd(dependent.coefficients), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(toStd(dependent.residual), toStd(y));
}

TEST(OmpConvolution, ReportsStagesProgressAndCancellation) {
  const Vector y = makeVector({0.5, -4.0, 3.0, 1.0, -2.0});
  tavri::test::RecordingCallback complete;
  // Four atoms are allowed, so each step advances progress by a quarter. Cancellation is queried
  // once, before the first step.
  ompConvolution(makeVector({1.0}), y, 4, 1e-10, complete);
  EXPECT_THAT(complete.calls_,
              testing::ElementsAre("status 0/0 Starting omp for a convolution operator",
                                   "status 0/0 Initialized adjoint filter", "status 0/0 Initialized", "isCancelled",
                                   "progress 0.25", "progress 0.5", "progress 0.75", "progress 1",
                                   "status 0/0 Finished iterations, building full output vector", "finished"));

  tavri::test::RecordingCallback early;
  early.setRule(tavri::test::RecordingCallback::atQuery(1));
  const OmpResult none = ompConvolution(makeVector({1.0}), y, 4, 1e-10, early);
  EXPECT_EQ(early.calls_.back(), "isCancelled");
  // A cancelled run returns no coefficients at all, unlike a finished run without atoms, which
  // returns zeros.
  EXPECT_TRUE(none.coefficients.empty());
  EXPECT_TRUE(none.support.empty());
  EXPECT_EQ(toStd(none.residual), toStd(y));

  tavri::test::RecordingCallback late;
  late.setRule(tavri::test::RecordingCallback::atProgress(2));
  const OmpResult partial = ompConvolution(makeVector({1.0}), y, 4, 1e-10, late);
  EXPECT_EQ(late.calls_.back(), "progress 0.5");
  EXPECT_TRUE(partial.coefficients.empty());
  // The second index is chosen but not fitted: the residual is that of the first fit.
  EXPECT_THAT(partial.support, testing::ElementsAre(1, 2));
  // Only the -4 at index 1 has been removed; the 3 at index 2 is still there.
  EXPECT_EQ(toStd(partial.residual), (std::vector<double>{0.5, 0, 3.0, 1.0, -2.0}));
}

TEST(OmpConvolution, RefusesValuesThatAreNotFinite) {
  NoCallback callback;
  // The index in the message counts from 0, so the second entry is value 1.
  EXPECT_THAT([&] { ompConvolution(makeVector({1.0}), makeVector({1.0, std::nan("")}), 2, 1e-10, callback); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Matching pursuit signal value 1 is not finite")));
  EXPECT_THAT([&] { ompConvolution(makeVector({HUGE_VAL}), makeVector({1.0}), 2, 1e-10, callback); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Matching pursuit kernel value 0 is not finite")));
}

}  // namespace
}  // namespace tavri::math::filtering
