#include "tavri/math/componentanalysis/Pca.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/TavriException.h"
#include "tavri/math/BlasIndex.h"
#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"

namespace tavri::math::componentanalysis {

namespace {

void pcaCheckQr(lapack_int status) {
  if (status != 0) throw TavriException("The QR factorisation failed with status " + std::to_string(status) + ".");
}

// Replaces the tall matrix by its QR factorisation (R on and above the diagonal, the
// reflectors of Q below it, their factors in tau) and returns R (columns × columns).
SampleMatrix pcaFactorQr(SampleMatrix& tall, std::vector<double>& tau) {
  const std::size_t rows = tall.size1();
  const std::size_t columns = tall.size2();
  tau.assign(columns, 0.0);
  double optimalSize = 0.0;
  pcaCheckQr(LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, toBlasIndex(rows), toBlasIndex(columns), tall.data().begin(),
                                 leadingDimension(rows), tau.data(), &optimalSize, -1));
  std::vector<double> work(static_cast<std::size_t>(std::max(1.0, optimalSize)));
  pcaCheckQr(LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, toBlasIndex(rows), toBlasIndex(columns), tall.data().begin(),
                                 leadingDimension(rows), tau.data(), work.data(), toBlasIndex(work.size())));
  SampleMatrix triangle = boost::numeric::ublas::zero_matrix<double>(columns, columns);
  for (std::size_t j = 0; j < columns; ++j) {
    for (std::size_t i = 0; i <= j; ++i) triangle(i, j) = tall(i, j);
  }
  return triangle;
}

// product = Q · product for the Q of pcaFactorQr.
void pcaApplyQ(const SampleMatrix& factored, const std::vector<double>& tau, SampleMatrix& product) {
  const lapack_int rows = toBlasIndex(product.size1());
  const lapack_int columns = toBlasIndex(product.size2());
  const lapack_int reflectors = toBlasIndex(tau.size());
  double optimalSize = 0.0;
  pcaCheckQr(LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', 'N', rows, columns, reflectors, factored.data().begin(),
                                 leadingDimension(factored.size1()), tau.data(), product.data().begin(),
                                 leadingDimension(product.size1()), &optimalSize, -1));
  std::vector<double> work(static_cast<std::size_t>(std::max(1.0, optimalSize)));
  pcaCheckQr(LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', 'N', rows, columns, reflectors, factored.data().begin(),
                                 leadingDimension(factored.size1()), tau.data(), product.data().begin(),
                                 leadingDimension(product.size1()), work.data(), toBlasIndex(work.size())));
}

}  // namespace

Pca::Pca(std::uint64_t k) : k_(k) {}

bool Pca::factorize(const SampleMatrix& data, Callback& callback) {
  requireNonEmptyData(data);
  callback.status(0, 2, "Initializing");
  const std::size_t m = data.size1();
  const std::size_t n = data.size2();
  const std::size_t r = std::min(m, n);
  k_ = std::max<std::uint64_t>(1, std::min<std::uint64_t>(k_, r));
  const auto k = static_cast<std::size_t>(k_);

  // One row per spectrum, one column per bin; every column centred.
  SampleMatrix centred;
  transposeMatrix(data, centred);
  means_.resize(m, false);
  double* const columns = centred.data().begin();
  const auto bins = static_cast<std::ptrdiff_t>(m);
#pragma omp parallel for schedule(static) if (centred.data().size() >= factorizationParallelElements)
  for (std::ptrdiff_t b = 0; b < bins; ++b) {
    double* const column = columns + b * n;
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) sum += column[j];
    const double mean = sum / static_cast<double>(n);
    means_[b] = mean;
    for (std::size_t j = 0; j < n; ++j) column[j] -= mean;
  }

  // The centred spectra T = U·Σ·Vᵀ: the axes are the columns of V and the scores T·V = U·Σ.
  // T is decomposed in place, so the large matrix is allocated once. With many more spectra
  // than bins only the bins × bins triangle R of T = Q·R is decomposed (R = U_R·Σ·Vᵀ, so
  // U = Q·U_R), which spares the large left singular vectors.
  callback.status(1, 2, "Calculating PCA");
  const bool tall = n > 2 * m;
  std::vector<double> tau;
  SampleMatrix decomposed = tall ? pcaFactorQr(centred, tau) : SampleMatrix();
  SampleMatrix& target = tall ? decomposed : centred;
  boost::numeric::ublas::vector<double> sigma(r);
  SampleMatrix u(target.size1(), r);
  SampleMatrix vt(r, m);
  checkSvdStatus(svd('S', target, sigma, u, vt));

  SampleMatrix scores = boost::numeric::ublas::zero_matrix<double>(tall ? n : u.size1(), k);
  for (std::size_t c = 0; c < k; ++c) {
    for (std::size_t i = 0; i < u.size1(); ++i) scores(i, c) = u(i, c) * sigma[c];
  }
  if (tall) pcaApplyQ(centred, tau, scores);
  centred = SampleMatrix();

  latent_.resize(r, false);
  // A single spectrum has no spread; σ is 0 there and 0 / 0 would be no number.
  const double degreesOfFreedom = n > 1 ? static_cast<double>(n - 1) : 1.0;
  for (std::size_t i = 0; i < r; ++i) latent_[i] = sigma[i] * sigma[i] / degreesOfFreedom;

  SampleMatrix axes(m, k);
  for (std::size_t c = 0; c < k; ++c) {
    std::size_t largest = 0;
    for (std::size_t b = 1; b < m; ++b) {
      if (std::abs(vt(c, b)) > std::abs(vt(c, largest))) largest = b;
    }
    const double sign = vt(c, largest) < 0.0 ? -1.0 : 1.0;
    for (std::size_t b = 0; b < m; ++b) axes(b, c) = sign * vt(c, b);
    if (sign < 0.0) {
      for (std::size_t j = 0; j < n; ++j) scores(j, c) = -scores(j, c);
    }
  }
  loadings_ = std::move(axes);
  transposeMatrix(scores, scores_);
  return true;
}

}  // namespace tavri::math::componentanalysis
