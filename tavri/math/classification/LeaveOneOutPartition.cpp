/*
 * Walks the samples in order and hands each index as a one-element test set to the base class,
 * which builds the split.
 */
#include "tavri/math/classification/LeaveOneOutPartition.h"

namespace tavri::math::classification {

LeaveOneOutPartition::LeaveOneOutPartition(const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                                           const boost::numeric::ublas::vector<double>& priors)
    : CrossValidationPartition(samples, groups, priors) {}

bool LeaveOneOutPartition::next() {
  if (next_ >= getSampleCount()) return false;
  buildSplit({next_});
  ++next_;
  return true;
}

}  // namespace tavri::math::classification
