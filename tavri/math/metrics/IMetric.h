#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::metrics {

/// Distance between two dense vectors. Loops run over the length of the first operand; the
/// second must be at least as long. Implementations are pure and called from many threads.
class IMetric {
public:
  virtual ~IMetric() = default;
  virtual double distance(const boost::numeric::ublas::vector<double>& a,
                          const boost::numeric::ublas::vector<double>& b) const = 0;
};

}  // namespace tavri::math::metrics
