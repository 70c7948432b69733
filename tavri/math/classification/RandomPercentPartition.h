#pragma once

#include <random>

#include "tavri/math/classification/CrossValidationPartition.h"

namespace tavri::math::classification {

/// Repeated random sub-sampling: every repetition tests a fresh random percentage of all
/// samples, so repetitions may overlap. There are ceil(n / test size) repetitions.
class RandomPercentPartition : public CrossValidationPartition {
public:
  /// The test size is n * percentage / 100, truncated. Throws std::invalid_argument with
  /// "Cannot calculate cross validation: need more training samples" when it is below 1.
  RandomPercentPartition(double percentage, const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                         const boost::numeric::ublas::vector<double>& priors);

  bool next() override;
  std::uint64_t getFoldCount() const override { return repetitions_; }
  std::uint64_t getFoldIndex() const override { return repetitionsBuilt_; }

private:
  double percentage_;
  std::vector<std::size_t> pool_;
  std::size_t testSize_ = 0;
  std::uint64_t repetitions_ = 0;
  std::uint64_t repetitionsBuilt_ = 0;
  std::mt19937 generator_;
};

}  // namespace tavri::math::classification
