#pragma once

#include "tavri/math/metrics/IMetric.h"

namespace tavri::math::metrics {

/// 1 - Pearson correlation, in [0, 2]: 0 for equal or perfectly correlated vectors (and for two
/// constant ones), 2 for anti-correlated ones and for a constant against a non-constant vector.
class CorrelationDistance : public virtual IMetric {
public:
  double distance(const boost::numeric::ublas::vector<double>& x,
                  const boost::numeric::ublas::vector<double>& y) const override;
};

}  // namespace tavri::math::metrics
