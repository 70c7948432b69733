#pragma once

#include "tavri/math/scaling/AbstractScaling.h"

namespace tavri::math::scaling {

/// Centres each feature and divides it by its variance (the variance itself, not its root).
class ParetoScaling : public AbstractScaling {
public:
  bool setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                              const boost::numeric::ublas::vector<double>& variance) override;
  void fit(const SampleMatrix& samples) override;
};

}  // namespace tavri::math::scaling
