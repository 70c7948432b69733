/*
 * Factorises non-negative data into W and H by alternating closed-form updates that lower a
 * penalised Kullback-Leibler divergence. factorize sets the starting factors, then repeats
 * updateLoadings and updateScores until converged says stop. Both updates rebuild the shared ratio
 * buffer from the current factors, form a gradient from it and let nmfklSolve overwrite their
 * factor. The order matters: the scores are computed from the loadings just updated.
 */
#include "tavri/math/componentanalysis/NMFKL.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"

namespace tavri::math::componentanalysis {

namespace {

// The lower bound is above 0 because the solver multiplies by the old element: one that reached 0
// would stay there.
constexpr double nmfklSmallest = 1e-300;
constexpr double nmfklLargest = 1e300;

double nmfklSign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

// The positive root of α·f² + B·f − G = 0 with G = f .* gradient, written without
// cancellation and clamped; linear(i) gives B without its sparsity term.
template <typename Linear>
void nmfklSolve(SampleMatrix& factor, const SampleMatrix& gradient, Linear linear, double sparsity, double quadratic,
                double epsilon) {
  const std::size_t rows = factor.size1();
  const auto columns = static_cast<std::ptrdiff_t>(factor.size2());
  double* const f = factor.data().begin();
  const double* const d = gradient.data().begin();
#pragma omp parallel for schedule(static) if (factor.data().size() >= factorizationParallelElements)
  for (std::ptrdiff_t c = 0; c < columns; ++c) {
    for (std::size_t r = 0; r < rows; ++r) {
      const std::size_t index = r + c * rows;
      const double g = f[index] * d[index];
      // The sparsity term raises b, and so shrinks the result, for elements above epsilon; below
      // epsilon its sign flips, and at equality it vanishes.
      const double b = linear(r, static_cast<std::size_t>(c)) + sparsity * nmfklSign(f[index] - epsilon);
      // With g = 6, b = 1 and quadratic = 1 the root is 5, so the value is 12 / 6 = 2, apart from
      // epsilon; check: 4 + 2 - 6 = 0.
      const double value = 2.0 * g / (b + std::sqrt(b * b + 4.0 * quadratic * g) + epsilon);
      f[index] = std::clamp(value, nmfklSmallest, nmfklLargest);
    }
  }
}

// ‖a − b‖ / ‖b‖ (Frobenius).
double nmfklRelativeChange(const SampleMatrix& a, const SampleMatrix& b) {
  return std::sqrt(squaredDistance(a, b)) / std::sqrt(squaredNorm(b));
}

}  // namespace

// Callers choose the first four settings; the penalty weights and the stopping test are fixed
// here, with sparsity weighing far more on H (0.5) than on W (1e-9).
NMFKL::NMFKL(std::uint64_t k, std::int32_t initializationMode, double epsilon, std::uint64_t maxIterations)
    : k_(k),
      maxIterations_(maxIterations),
      epsilon_(epsilon),
      initializationMode_(initializationMode),
      sparsityH_(0.5),
      quadraticH_(1e-9),
      sparsityW_(1e-9),
      quadraticW_(1e-6),
      checkPeriod_(5),
      tolerance_(5e-4) {}

bool NMFKL::factorize(const SampleMatrix& data, Callback& callback) {
  requireNonEmptyData(data);
  if (!startNonNegativeFactorization(data, static_cast<std::size_t>(k_), initializationMode_, callback, w_, h_)) {
    return false;
  }
  callback.status(4, 5, "Calculating factorization");
  SampleMatrix previousW = boost::numeric::ublas::zero_matrix<double>(w_.size1(), w_.size2());
  SampleMatrix previousH = boost::numeric::ublas::zero_matrix<double>(h_.size1(), h_.size2());
  SampleMatrix ratio(data.size1(), data.size2());
  // A maximum of 0 iterations ends the loop at once, keeping the starting factors and never
  // reaching the division by maxIterations_.
  for (std::uint64_t i = 0; !converged(i, previousW, previousH);) {
    // Both copies are taken before either update, so converged measures the change made by one
    // whole iteration.
    previousW = w_;
    previousH = h_;
    updateLoadings(data, ratio);
    updateScores(data, ratio);
    ++i;
    // A true result means cancellation: the run ends without finished(), and w_ and h_ hold the
    // state of the last iteration.
    if (callback.progress(static_cast<double>(i) / static_cast<double>(maxIterations_) * 100.0)) return false;
  }
  callback.finished();
  return true;
}

bool NMFKL::converged(std::uint64_t iteration, const SampleMatrix& previousW, const SampleMatrix& previousH) const {
  if (iteration >= maxIterations_) return true;
  // Before the first iteration there is no change to measure.
  if (iteration == 0 || iteration % checkPeriod_ != 0) return false;
  // The two changes are added before the test: 0.0002 for W and 0.0001 for H give 0.0003, which is
  // below 0.0005 and stops the run.
  return nmfklRelativeChange(w_, previousW) + nmfklRelativeChange(h_, previousH) < tolerance_;
}

void NMFKL::updateLoadings(const SampleMatrix& data, SampleMatrix& ratio) {
  divideByModel(data, w_, h_, epsilon_, ratio);
  SampleMatrix gradient(w_.size1(), w_.size2());
  gemm('N', 'T', 1.0, ratio, h_, 0.0, gradient);
  // Gives one total per component, the sum of its row in H; it serves as the linear term for the
  // whole matching column of W.
  const SampleMatrix scoreTotals = sumAlong(h_, 2);
  nmfklSolve(
      w_, gradient, [&](std::size_t, std::size_t c) { return scoreTotals(c, 0); }, sparsityW_, quadraticW_, epsilon_);
}

void NMFKL::updateScores(const SampleMatrix& data, SampleMatrix& ratio) {
  // W has changed since the ratio was last filled, so it must be recomputed before the gradient.
  divideByModel(data, w_, h_, epsilon_, ratio);
  SampleMatrix gradient(h_.size1(), h_.size2());
  gemm('T', 'N', 1.0, w_, ratio, 0.0, gradient);
  const SampleMatrix loadingTotals = sumAlong(w_, 1);
  nmfklSolve(
      h_, gradient, [&](std::size_t c, std::size_t) { return loadingTotals(0, c); }, sparsityH_, quadraticH_, epsilon_);

  for (std::size_t c = 0; c < h_.size1(); ++c) {
    double norm = 0.0;
    for (std::size_t j = 0; j < h_.size2(); ++j) norm += h_(c, j) * h_(c, j);
    // epsilon_ is added to the length, not to the squares; a row (3, 4) is divided by about 5 and
    // becomes (0.6, 0.8).
    norm = std::sqrt(norm) + epsilon_;
    for (std::size_t j = 0; j < h_.size2(); ++j) h_(c, j) /= norm;
  }
}

}  // namespace tavri::math::componentanalysis
