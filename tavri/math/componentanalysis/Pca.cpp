#include "tavri/math/componentanalysis/Pca.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"

namespace tavri::math::componentanalysis {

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

  callback.status(1, 2, "Calculating PCA");
  SampleMatrix decomposed = centred;
  boost::numeric::ublas::vector<double> sigma(r);
  SampleMatrix u(n, r);
  SampleMatrix vt = boost::numeric::ublas::zero_matrix<double>(m, m);
  checkSvdStatus(svd('S', decomposed, sigma, u, vt));
  decomposed = SampleMatrix();
  u = SampleMatrix();

  // Only the k kept axes are needed: the scores of the others would be dropped.
  SampleMatrix axes(m, k);
  for (std::size_t c = 0; c < k; ++c) {
    for (std::size_t b = 0; b < m; ++b) axes(b, c) = vt(c, b);
  }
  SampleMatrix scores(n, k);
  multiply(centred, axes, scores);

  latent_.resize(r, false);
  // A single spectrum has no spread; σ is 0 there and 0 / 0 would be no number.
  const double degreesOfFreedom = n > 1 ? static_cast<double>(n - 1) : 1.0;
  for (std::size_t i = 0; i < r; ++i) latent_[i] = sigma[i] * sigma[i] / degreesOfFreedom;

  for (std::size_t c = 0; c < k; ++c) {
    std::size_t largest = 0;
    for (std::size_t b = 1; b < m; ++b) {
      if (std::abs(axes(b, c)) > std::abs(axes(largest, c))) largest = b;
    }
    if (axes(largest, c) >= 0.0) continue;
    for (std::size_t b = 0; b < m; ++b) axes(b, c) = -axes(b, c);
    for (std::size_t j = 0; j < n; ++j) scores(j, c) = -scores(j, c);
  }

  loadings_ = std::move(axes);
  transposeMatrix(scores, scores_);
  return true;
}

}  // namespace tavri::math::componentanalysis
