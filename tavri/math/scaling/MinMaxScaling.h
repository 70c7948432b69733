#pragma once

#include "tavri/math/scaling/AbstractScaling.h"

namespace tavri::math::scaling {

/// Maps each feature's range over the samples onto [0, 1]; cannot be derived from mean and variance.
class MinMaxScaling : public AbstractScaling {
public:
  bool setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                              const boost::numeric::ublas::vector<double>& variance) override;
  void fit(const SampleMatrix& samples) override;
};

}  // namespace tavri::math::scaling
