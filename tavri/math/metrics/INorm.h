#pragma once

#include "tavri/math/metrics/IMetric.h"

namespace tavri::math::metrics {

/// A norm; its distance is the norm of the difference a - b.
class INorm : public virtual IMetric {
public:
  double distance(const boost::numeric::ublas::vector<double>& a,
                  const boost::numeric::ublas::vector<double>& b) const override;
  virtual double norm(const boost::numeric::ublas::vector<double>& x) const = 0;
};

}  // namespace tavri::math::metrics
