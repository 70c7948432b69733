#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::filtering {

/// A filter of signals (spectra): changes the vector in place, never its length.
class IVectorFilter {
public:
  virtual ~IVectorFilter() = default;
  virtual void apply(boost::numeric::ublas::vector<double>& signal) = 0;
};

}  // namespace tavri::math::filtering
