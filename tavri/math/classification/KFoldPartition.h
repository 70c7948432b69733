#pragma once

#include <random>

#include "tavri/math/classification/CrossValidationPartition.h"

namespace tavri::math::classification {

/// k disjoint random test folds of n / k samples each; the n mod k samples left over are never
/// tested.
class KFoldPartition : public CrossValidationPartition {
public:
  /// Throws std::invalid_argument with "Too many folds." when k exceeds the number of samples
  /// and with "Number of folds must be at least 1" for k = 0.
  KFoldPartition(std::uint64_t k, const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                 const boost::numeric::ublas::vector<double>& priors);

  bool next() override;
  std::uint64_t getFoldCount() const override { return k_; }
  std::uint64_t getFoldIndex() const override { return foldsBuilt_; }

private:
  std::uint64_t k_;
  std::vector<std::size_t> pool_;
  std::size_t foldSize_;
  std::uint64_t foldsBuilt_ = 0;
  std::mt19937 generator_;
};

}  // namespace tavri::math::classification
