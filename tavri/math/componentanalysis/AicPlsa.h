#pragma once

#include <cstdint>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/componentanalysis/IMatrixFactorization.h"
#include "tavri/math/componentanalysis/Plsa.h"

namespace tavri::math::componentanalysis {

/// pLSA whose number of components is chosen by a corrected Akaike criterion; the penalty per
/// parameter includes the noise variance of the data.
class AicPlsa : public IMatrixFactorization {
public:
  /// maxComponents: K, the largest number of components tried.
  AicPlsa(std::uint64_t maxComponents, double tolerance, std::uint64_t maxIterations);

  /// Runs pLSA with K components for the largest log-likelihood, then with 2, 3, … components
  /// until the criterion's bound shows that more components cannot win, and keeps the factors
  /// of the run with the lowest criterion (of the K-component run when K ≤ 2). Runs whose
  /// penalty is undefined (no fewer parameters than data entries) cannot win. False when
  /// cancelled; the factors then keep their previous contents.
  bool factorize(const SampleMatrix& data, Callback& callback) override;
  const SampleMatrix& getLoadings() const override { return w_; }
  const SampleMatrix& getScores() const override { return h_; }

  /// The penalty weight σ² of the next factorize.
  void setNoiseVariance(double variance) { noiseVariance_ = variance; }

private:
  std::uint64_t maxComponents_;
  double noiseVariance_ = 0.0;
  Plsa plsa_;
  SampleMatrix w_;
  SampleMatrix h_;
};

}  // namespace tavri::math::componentanalysis
