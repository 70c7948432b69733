/*
 * Factorises the data X, bins by spectra, into W·H with multiplicative updates. factorize picks
 * the starting matrices and hands over to iterate, which normalises them and then alternates an H
 * update and a W update, each from fresh quotients of the data and the current model. The loop
 * watches the squared error of the rescaled model, while the log-likelihood is taken once at the
 * end. The helpers walk the raw storage column by column, with entry (i, j) at i + j * rows.
 */
#include "tavri/math/componentanalysis/Plsa.h"

#include <cmath>
#include <cstddef>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"
#include "tavri/math/componentanalysis/MatrixInitialization.h"

namespace tavri::math::componentanalysis {

namespace {

// Keeps the quotients finite where the model is 0.
constexpr double plsaEpsilon = 2.220446049250313e-16;

// target = target .* factor, element by element.
void plsaMultiplyElements(SampleMatrix& target, const SampleMatrix& factor) {
  double* const t = target.data().begin();
  const double* const f = factor.data().begin();
  const std::size_t elements = target.data().size();
  for (std::size_t i = 0; i < elements; ++i) t[i] *= f[i];
}

// Column j of the model times the total of spectrum j.
void plsaScaleColumns(SampleMatrix& model, const SampleMatrix& totals) {
  const std::size_t rows = model.size1();
  const auto columns = static_cast<std::ptrdiff_t>(model.size2());
  double* const p = model.data().begin();
#pragma omp parallel for schedule(static) if (model.data().size() >= factorizationParallelElements)
  // Each column is a separate block of storage, so the threads never write the same entry: with 3
  // rows, column 2 covers entries 6 to 8.
  for (std::ptrdiff_t j = 0; j < columns; ++j) {
    for (std::size_t i = j * rows; i < (j + 1) * rows; ++i) p[i] *= totals(0, j);
  }
}

double plsaLogLikelihood(const SampleMatrix& data, const SampleMatrix& model) {
  const std::size_t rows = data.size1();
  const double* const x = data.data().begin();
  const double* const p = model.data().begin();
  return sumOverColumns(data.size2(), data.data().size(), [&](std::size_t j) {
    double sum = 0.0;
    // A positive x over a model value of 0 adds x·ln(ε), about -36.04x, rather than minus
    // infinity.
    for (std::size_t i = j * rows; i < (j + 1) * rows; ++i) sum += x[i] * std::log(p[i] + plsaEpsilon);
    return sum;
  });
}

}  // namespace

Plsa::Plsa(std::uint64_t k, double tolerance, std::uint64_t maxIterations, std::int32_t initializationMode)
    : k_(k), maxIterations_(maxIterations), tolerance_(tolerance), initializationMode_(initializationMode) {}

bool Plsa::factorize(const SampleMatrix& data, Callback& callback) {
  requireNonEmptyData(data);
  const auto k = static_cast<std::size_t>(k_);
  if (initializationMode_ == SVD_INITIALIZATION) {
    callback.status(3, 5, "Creating initial matrices with SVD");
    auto initial = svdInitialization(data, k);
    w_ = std::move(initial.first);
    h_ = std::move(initial.second);
  } else if (initializationMode_ == RANDOM_INITIALIZATION) {
    callback.status(3, 5, "Creating random initial matrices");
    w_ = randomMatrix(data.size1(), k);
    // Equal scores become 1/k per component once normalised (0.25 for k = 4), so only the random W
    // tells the components apart at the start.
    h_ = onesMatrix(k, data.size2());
  } else {
    return false;
  }
  return iterate(data, callback);
}

bool Plsa::iterate(const SampleMatrix& data, Callback& callback) {
  const std::size_t m = data.size1();
  const std::size_t n = data.size2();
  const std::size_t k = w_.size2();
  normalizeColumns(w_);
  normalizeColumns(h_);
  callback.status(4, 5, "Iterating");

  const SampleMatrix totals = sumAlong(data, 1);

  SampleMatrix p(m, n);
  SampleMatrix scoresUpdate(k, n);
  SampleMatrix loadingsUpdate(m, k);
  // Both start values are placeholders that let the first iteration run. An error of exactly 0
  // gives an infinite change, then NaN on the next pass, which fails the comparison and ends the
  // loop.
  double change = 1e210;
  double previous = 1e10;
  for (std::uint64_t i = 0; i < maxIterations_ && change > tolerance_; ++i) {
    divideByModel(data, w_, h_, plsaEpsilon, p);
    gemm('T', 'N', 1.0, w_, p, 0.0, scoresUpdate);
    plsaMultiplyElements(h_, scoresUpdate);
    normalizeColumns(h_);

    // H has just changed, so the quotients must be rebuilt before W is updated from them.
    divideByModel(data, w_, h_, plsaEpsilon, p);
    gemm('N', 'T', 1.0, p, h_, 0.0, loadingsUpdate);
    plsaMultiplyElements(w_, loadingsUpdate);
    normalizeColumns(w_);

    multiply(w_, h_, p);
    // W·H describes distributions; the spectrum totals bring it back to the scale of the data
    // before the two are compared.
    plsaScaleColumns(p, totals);
    const double error = squaredDistance(data, p);
    change = std::abs((error - previous) / error);

    // Cancelling leaves here, before the log-likelihood is computed, so that member keeps its
    // earlier value.
    if (i % 25 == 0 && callback.progress(static_cast<double>(i + 1) / static_cast<double>(maxIterations_) * 100.0)) {
      return false;
    }
    previous = error;
  }

  callback.status(4, 5, "Calculating log-likelihood");
  multiply(w_, h_, p);
  logLikelihood_ = plsaLogLikelihood(data, p);
  callback.finished();
  return true;
}

}  // namespace tavri::math::componentanalysis
