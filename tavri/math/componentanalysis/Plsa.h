#pragma once

#include <cstdint>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/componentanalysis/IMatrixFactorization.h"
#include "tavri/math/componentanalysis/InitializationMode.h"

namespace tavri::math::componentanalysis {

/// Probabilistic latent semantic analysis by expectation maximisation: every column of W is a
/// distribution over the bins, every column of H a distribution over the components.
class Plsa : public IMatrixFactorization {
public:
  Plsa(std::uint64_t k, double tolerance, std::uint64_t maxIterations, std::int32_t initializationMode);

  /// Iterates until the relative change of the squared reconstruction error is at most the
  /// tolerance or the iterations are used up. Columns that sum to exactly 0 stay unnormalised.
  /// False for an unknown initialisation mode or when cancelled at a progress report (every
  /// 25th iteration); W and H then hold the last iteration's values.
  bool factorize(const SampleMatrix& data, Callback& callback) override;
  const SampleMatrix& getLoadings() const override { return w_; }
  const SampleMatrix& getScores() const override { return h_; }

  /// The number of components of the next run.
  void setComponents(std::uint64_t k) { k_ = k; }
  /// Σ X ln(W·H + ε) of the last completed run.
  double getLogLikelihood() const { return logLikelihood_; }

private:
  bool iterate(const SampleMatrix& data, Callback& callback);

  std::uint64_t k_;
  std::uint64_t maxIterations_;
  double tolerance_;
  std::int32_t initializationMode_;
  SampleMatrix w_;
  SampleMatrix h_;
  double logLikelihood_ = 0.0;
};

}  // namespace tavri::math::componentanalysis
