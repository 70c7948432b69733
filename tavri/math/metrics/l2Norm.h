#pragma once

#include "tavri/math/metrics/INorm.h"

namespace tavri::math::metrics {

/// Euclidean norm, computed directly (no rescaling against overflow).
class l2Norm : public INorm, public virtual IMetric {
public:
  double norm(const boost::numeric::ublas::vector<double>& x) const override;
};

}  // namespace tavri::math::metrics
