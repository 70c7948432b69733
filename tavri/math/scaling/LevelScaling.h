#pragma once

#include "tavri/math/scaling/AbstractScaling.h"

namespace tavri::math::scaling {

/// Divides each feature by its mean (no centring: a new scaling has no offset).
class LevelScaling : public AbstractScaling {
public:
  bool setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                              const boost::numeric::ublas::vector<double>& variance) override;
  void fit(const SampleMatrix& samples) override;
};

}  // namespace tavri::math::scaling
