#pragma once

#include "tavri/math/classification/CrossValidationPartition.h"

namespace tavri::math::classification {

/// n splits: each tests one sample, in sample order, and trains on all others.
class LeaveOneOutPartition : public CrossValidationPartition {
public:
  LeaveOneOutPartition(const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                       const boost::numeric::ublas::vector<double>& priors);

  bool next() override;
  std::uint64_t getFoldCount() const override { return getSampleCount(); }
  std::uint64_t getFoldIndex() const override { return next_; }

private:
  std::size_t next_ = 0;
};

}  // namespace tavri::math::classification
