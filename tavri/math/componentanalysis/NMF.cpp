#include "tavri/math/componentanalysis/NMF.h"

#include <omp.h>

#include <cmath>
#include <cstddef>

#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"

namespace tavri::math::componentanalysis {

namespace {

// Keeps the quotients of the updates finite.
constexpr double nmfEpsilon = 2.220446049250313e-16;

// Runs the parallel parts on every processor and gives the caller its own thread count back.
class NmfAllProcessors {
public:
  NmfAllProcessors() : previous_(omp_get_max_threads()) { omp_set_num_threads(omp_get_num_procs()); }
  ~NmfAllProcessors() { omp_set_num_threads(previous_); }
  NmfAllProcessors(const NmfAllProcessors&) = delete;
  NmfAllProcessors& operator=(const NmfAllProcessors&) = delete;

private:
  int previous_;
};

// factor = (numerator ./ (denominator + ε)) .* factor, element by element.
void nmfMultiplicativeUpdate(const SampleMatrix& numerator, const SampleMatrix& denominator, SampleMatrix& factor) {
  const double* const a = numerator.data().begin();
  const double* const g = denominator.data().begin();
  double* const f = factor.data().begin();
  const auto elements = static_cast<std::ptrdiff_t>(factor.data().size());
#pragma omp parallel for schedule(static) if (factor.data().size() >= factorizationParallelElements)
  for (std::ptrdiff_t i = 0; i < elements; ++i) f[i] = a[i] / (g[i] + nmfEpsilon) * f[i];
}

}  // namespace

NMF::NMF(std::uint64_t k, double tolerance, std::uint64_t maxIterations, std::int32_t initializationMode)
    : k_(k), maxIterations_(maxIterations), tolerance_(tolerance), initializationMode_(initializationMode) {}

bool NMF::factorize(const SampleMatrix& data, Callback& callback) {
  requireNonEmptyData(data);
  if (!startNonNegativeFactorization(data, static_cast<std::size_t>(k_), initializationMode_, callback, w_, h_)) {
    return false;
  }
  return iterate(data, callback);
}

bool NMF::iterate(const SampleMatrix& data, Callback& callback) {
  const NmfAllProcessors allProcessors;
  const std::size_t m = data.size1();
  const std::size_t n = data.size2();
  const std::size_t k = w_.size2();

  SampleMatrix model(m, n);
  multiply(w_, h_, model);
  double previousResidual = std::sqrt(squaredDistance(data, model));
  callback.status(4, 5, "Starting factorization");

  SampleMatrix dataTimesScores(m, k), scoresGram(k, k), loadingsDenominator(m, k);
  SampleMatrix loadingsTimesData(k, n), loadingsGram(k, k), scoresDenominator(k, n);
  std::uint64_t i = 0;
  double decrease = 1.0;
  // With no iterations at all the loop is skipped whatever the tolerance.
  while (maxIterations_ > 0 && decrease > tolerance_) {
    gemm('N', 'T', 1.0, data, h_, 0.0, dataTimesScores);
    gemm('N', 'T', 1.0, h_, h_, 0.0, scoresGram);
    multiply(w_, scoresGram, loadingsDenominator);
    nmfMultiplicativeUpdate(dataTimesScores, loadingsDenominator, w_);

    gemm('T', 'N', 1.0, w_, data, 0.0, loadingsTimesData);
    gemm('T', 'N', 1.0, w_, w_, 0.0, loadingsGram);
    multiply(loadingsGram, h_, scoresDenominator);
    nmfMultiplicativeUpdate(loadingsTimesData, scoresDenominator, h_);

    multiply(w_, h_, model);
    const double residual = std::sqrt(squaredDistance(data, model));
    ++i;
    if (callback.progress(static_cast<double>(i) / static_cast<double>(maxIterations_) * 100.0)) return false;
    decrease = previousResidual - residual;
    if (i >= maxIterations_) break;
    previousResidual = residual;
  }
  callback.finished();
  return true;
}

}  // namespace tavri::math::componentanalysis
