#pragma once

#include "tavri/math/metrics/INorm.h"

namespace tavri::math::metrics {

/// Sum of absolute values (the total ion count of a spectrum).
class l1Norm : public INorm, public virtual IMetric {
public:
  double norm(const boost::numeric::ublas::vector<double>& x) const override;
};

}  // namespace tavri::math::metrics
