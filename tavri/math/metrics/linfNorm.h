#pragma once

#include "tavri/math/metrics/INorm.h"

namespace tavri::math::metrics {

/// Largest absolute value; NaN is never taken as the largest, the empty vector gives 0.
class linfNorm : public INorm, public virtual IMetric {
public:
  double norm(const boost::numeric::ublas::vector<double>& x) const override;
};

}  // namespace tavri::math::metrics
