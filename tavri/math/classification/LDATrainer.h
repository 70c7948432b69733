#pragma once

#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/classification/LDAModel.h"

namespace tavri::math::classification {

/// Linear discriminant analysis with one pooled covariance, taken from a QR factorisation of
/// the group-centred samples (the covariance itself is never formed).
class LDATrainer : public ITrainer {
public:
  /// Reads priors[k] as the prior of group k (at least one entry per group); the prior is added
  /// to the group's constant as it is, without a logarithm. Groups that no sample carries score
  /// minus infinity. Throws std::invalid_argument with "Training is empty", "Size of groups does
  /// not match size of training", "Training needs more samples than groups", "Too few priors
  /// for the number of groups", "QR factorization failed" or "Covariance is not positive
  /// definite".
  AbstractClassificationModel& train(const SampleMatrix& data, const std::vector<std::uint64_t>& groups,
                                     const boost::numeric::ublas::vector<double>& priors,
                                     std::shared_ptr<scaling::IScaling> scaling) override;

private:
  LDAModel model_;
};

}  // namespace tavri::math::classification
