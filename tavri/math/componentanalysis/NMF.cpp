#include "tavri/math/componentanalysis/NMF.h"

#include <omp.h>

#include <cmath>
#include <cstddef>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"

namespace tavri::math::componentanalysis {

namespace {

// Keeps the quotients of the updates finite.
constexpr double nmfEpsilon = 2.220446049250313e-16;
// Below this share of ‖X‖² the expanded residual has lost too many digits to be used.
constexpr double nmfExpansionLimit = 1e-6;

// Runs the parallel parts (the direct residual) on every processor and gives the caller its
// own thread count back.
class NmfAllProcessors {
public:
  NmfAllProcessors() : previous_(omp_get_max_threads()) { omp_set_num_threads(omp_get_num_procs()); }
  ~NmfAllProcessors() { omp_set_num_threads(previous_); }
  NmfAllProcessors(const NmfAllProcessors&) = delete;
  NmfAllProcessors& operator=(const NmfAllProcessors&) = delete;

private:
  int previous_;
};

// factor = (numerator ./ (denominator + ε)) .* factor, element by element. On the calling
// thread: the factors are small, and the threads of a parallel region would still be spinning
// when the BLAS threads of the next product start.
void nmfMultiplicativeUpdate(const SampleMatrix& numerator, const SampleMatrix& denominator, SampleMatrix& factor) {
  const double* const a = numerator.data().begin();
  const double* const g = denominator.data().begin();
  double* const f = factor.data().begin();
  const std::size_t elements = factor.data().size();
  for (std::size_t i = 0; i < elements; ++i) f[i] = a[i] / (g[i] + nmfEpsilon) * f[i];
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

// The residual ‖X − W·H‖² = ‖X‖² − 2⟨W, X·Hᵀ⟩ + ⟨WᵀW, H·Hᵀ⟩ comes from the small products
// that the next update needs anyway, so an iteration reads X only twice. When the fit is so
// close that this difference loses its digits, the residual is computed directly.
bool NMF::iterate(const SampleMatrix& data, Callback& callback) {
  const NmfAllProcessors allProcessors;
  const std::size_t m = data.size1();
  const std::size_t n = data.size2();
  const std::size_t k = w_.size2();
  const double dataNorm = squaredNorm(data);

  SampleMatrix dataTimesScores(m, k), scoresGram(k, k), loadingsDenominator(m, k);
  SampleMatrix dataTimesLoadings(n, k), loadingsTimesData(k, n), loadingsGram(k, k), scoresDenominator(k, n);
  auto prepareLoadingsUpdate = [&] {
    gemm('N', 'T', 1.0, data, h_, 0.0, dataTimesScores);
    gemm('N', 'T', 1.0, h_, h_, 0.0, scoresGram);
  };
  auto residual = [&] {
    double cross = 0.0, model = 0.0;
    for (std::size_t i = 0; i < w_.data().size(); ++i) cross += w_.data()[i] * dataTimesScores.data()[i];
    for (std::size_t i = 0; i < loadingsGram.data().size(); ++i) model += loadingsGram.data()[i] * scoresGram.data()[i];
    const double squared = dataNorm - 2.0 * cross + model;
    if (squared > nmfExpansionLimit * dataNorm) return std::sqrt(squared);
    SampleMatrix product(m, n);
    multiply(w_, h_, product);
    return std::sqrt(squaredDistance(data, product));
  };

  prepareLoadingsUpdate();
  gemm('T', 'N', 1.0, w_, w_, 0.0, loadingsGram);
  double previousResidual = residual();
  callback.status(4, 5, "Starting factorization");

  std::uint64_t i = 0;
  double decrease = 1.0;
  // With no iterations at all the loop is skipped whatever the tolerance.
  while (maxIterations_ > 0 && decrease > tolerance_) {
    multiply(w_, scoresGram, loadingsDenominator);
    nmfMultiplicativeUpdate(dataTimesScores, loadingsDenominator, w_);

    // Xᵀ·W, transposed: BLAS runs this shape far faster than Wᵀ·X with its short rows.
    gemm('T', 'N', 1.0, data, w_, 0.0, dataTimesLoadings);
    transposeMatrix(dataTimesLoadings, loadingsTimesData);
    gemm('T', 'N', 1.0, w_, w_, 0.0, loadingsGram);
    multiply(loadingsGram, h_, scoresDenominator);
    nmfMultiplicativeUpdate(loadingsTimesData, scoresDenominator, h_);

    prepareLoadingsUpdate();
    const double currentResidual = residual();
    ++i;
    if (callback.progress(static_cast<double>(i) / static_cast<double>(maxIterations_) * 100.0)) return false;
    decrease = previousResidual - currentResidual;
    if (i >= maxIterations_) break;
    previousResidual = currentResidual;
  }
  callback.finished();
  return true;
}

}  // namespace tavri::math::componentanalysis
