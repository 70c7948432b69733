#pragma once

#include <map>
#include <random>
#include <set>

#include "tavri/math/classification/CrossValidationPartition.h"

namespace tavri::math::classification {

/// k folds of whole strata: samples with the same stratum id always fall into the same part.
/// Each fold tests the samples of (number of strata) / k randomly chosen untested strata; the
/// strata left over are never tested.
class CrossValidationStratifiedPartition : public CrossValidationPartition {
public:
  /// strata: one stratum id per sample. Throws std::invalid_argument with "Too many folds."
  /// when k exceeds the number of distinct strata, with "Number of folds must be at least 1" for
  /// k = 0 and with "Size of strata does not match size of training".
  CrossValidationStratifiedPartition(std::uint64_t k, const SampleMatrix& samples,
                                     const std::vector<std::uint64_t>& groups,
                                     const boost::numeric::ublas::vector<double>& priors,
                                     const std::vector<std::uint64_t>& strata);

  bool next() override;
  std::uint64_t getFoldCount() const override { return k_; }
  std::uint64_t getFoldIndex() const override { return foldsBuilt_; }

private:
  std::uint64_t k_;
  std::set<std::uint64_t> untested_;
  std::size_t strataPerFold_ = 0;
  std::uint64_t foldsBuilt_ = 0;
  std::mt19937 generator_;
  std::vector<std::uint64_t> strata_;
  std::map<std::uint64_t, std::vector<std::size_t>> samplesOfStratum_;
};

}  // namespace tavri::math::classification
