#pragma once

#include <cstdint>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/componentanalysis/IMatrixFactorization.h"
#include "tavri/math/componentanalysis/InitializationMode.h"

namespace tavri::math::componentanalysis {

/// Non-negative matrix factorisation minimising the Kullback-Leibler divergence of W·H from X
/// with sparsity and quadratic penalties on both factors. Every row of H is scaled to unit
/// Euclidean length after each iteration.
class NMFKL : public IMatrixFactorization {
public:
  /// epsilon keeps the quotients and roots of the updates finite.
  NMFKL(std::uint64_t k, std::int32_t initializationMode, double epsilon, std::uint64_t maxIterations);

  /// Iterates until the relative change of W and H made by the last iteration falls below the
  /// tolerance (tested after every fifth iteration) or the iterations are used up. Elements of
  /// W and H are kept within [1e-300, 1e300] (H before its row scaling). Negative data are
  /// refused with the callback error "Error: Data must be non-negative" and false; an unknown
  /// initialisation mode and a cancellation give false as well.
  bool factorize(const SampleMatrix& data, Callback& callback) override;
  const SampleMatrix& getLoadings() const override { return w_; }
  const SampleMatrix& getScores() const override { return h_; }

private:
  bool converged(std::uint64_t iteration, const SampleMatrix& previousW, const SampleMatrix& previousH) const;
  void updateLoadings(const SampleMatrix& data, SampleMatrix& ratio);
  void updateScores(const SampleMatrix& data, SampleMatrix& ratio);

  SampleMatrix w_;
  SampleMatrix h_;
  std::uint64_t k_;
  std::uint64_t maxIterations_;
  double epsilon_;
  std::int32_t initializationMode_;
  double sparsityH_;
  double quadraticH_;
  double sparsityW_;
  double quadraticW_;
  std::uint64_t checkPeriod_;
  double tolerance_;
};

}  // namespace tavri::math::componentanalysis
