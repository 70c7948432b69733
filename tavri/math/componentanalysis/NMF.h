#pragma once

#include <cstdint>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/componentanalysis/IMatrixFactorization.h"
#include "tavri/math/componentanalysis/InitializationMode.h"

namespace tavri::math::componentanalysis {

/// Non-negative matrix factorisation minimising ‖X − W·H‖ (Frobenius) by multiplicative updates.
class NMF : public IMatrixFactorization {
public:
  NMF(std::uint64_t k, double tolerance, std::uint64_t maxIterations, std::int32_t initializationMode);

  /// Updates W, then H, until an iteration lowers the residual norm by no more than the
  /// tolerance (an increase included) or the iterations are used up. Negative data are refused
  /// with the callback error "Error: Data must be non-negative" and false, W and H unchanged;
  /// an unknown initialisation mode and a cancellation give false as well. Runs its parallel
  /// parts on all processors; the caller's OpenMP thread count is restored on return.
  bool factorize(const SampleMatrix& data, Callback& callback) override;
  const SampleMatrix& getLoadings() const override { return w_; }
  const SampleMatrix& getScores() const override { return h_; }

private:
  bool iterate(const SampleMatrix& data, Callback& callback);

  SampleMatrix w_;
  SampleMatrix h_;
  std::uint64_t k_;
  std::uint64_t maxIterations_;
  double tolerance_;
  std::int32_t initializationMode_;
};

}  // namespace tavri::math::componentanalysis
