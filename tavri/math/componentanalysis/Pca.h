#pragma once

#include <cstdint>

#include <boost/numeric/ublas/vector.hpp>  // for the latent values and means
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/componentanalysis/IMatrixFactorization.h"

namespace tavri::math::componentanalysis {

/// Principal component analysis by the singular value decomposition of the centred data.
class Pca : public IMatrixFactorization {
public:
  /// k: the number of components asked for.
  explicit Pca(std::uint64_t k);

  /// Centres every bin over the spectra and keeps the k leading principal axes, k clipped to
  /// min(m, n) and at least 1. Each loading column is signed so that its largest absolute
  /// element is positive (the first one on ties). Cannot be cancelled; true unless X is empty.
  bool factorize(const SampleMatrix& data, Callback& callback) override;
  const SampleMatrix& getLoadings() const override { return loadings_; }
  const SampleMatrix& getScores() const override { return scores_; }

  /// Variance along every principal axis, σ² / (n − 1) for all min(m, n) singular values
  /// (0 for a single spectrum).
  const boost::numeric::ublas::vector<double>& getLatent() const { return latent_; }
  /// Mean of every bin over the spectra.
  const boost::numeric::ublas::vector<double>& getMeans() const { return means_; }

private:
  SampleMatrix loadings_;
  SampleMatrix scores_;
  boost::numeric::ublas::vector<double> latent_;
  boost::numeric::ublas::vector<double> means_;
  std::uint64_t k_;
};

}  // namespace tavri::math::componentanalysis
