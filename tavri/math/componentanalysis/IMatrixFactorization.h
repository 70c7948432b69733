#pragma once

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"

namespace tavri::math::componentanalysis {

/// Describes a data matrix X (m bins × n spectra, one spectrum per column) by k components:
/// loadings W (m × k, one component spectrum per column) and scores H (k × n, the weights of
/// the components in each spectrum).
class IMatrixFactorization {
public:
  virtual ~IMatrixFactorization() = default;

  /// Computes both factors from X, which is left unchanged. False when the data or the
  /// settings are refused or the run was cancelled through the callback; the factors are then
  /// undefined. An empty X is refused with InvalidParameterException.
  virtual bool factorize(const SampleMatrix& data, Callback& callback) = 0;
  /// W; 0 × 0 before the first successful factorize.
  virtual const SampleMatrix& getLoadings() const = 0;
  /// H; 0 × 0 before the first successful factorize.
  virtual const SampleMatrix& getScores() const = 0;
};

}  // namespace tavri::math::componentanalysis
