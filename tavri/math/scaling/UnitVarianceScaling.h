#pragma once

#include "tavri/math/scaling/AbstractScaling.h"

namespace tavri::math::scaling {

/// Centres each feature and divides it by its standard deviation.
class UnitVarianceScaling : public AbstractScaling {
public:
  bool setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                              const boost::numeric::ublas::vector<double>& variance) override;
  void fit(const SampleMatrix& samples) override;
};

}  // namespace tavri::math::scaling
