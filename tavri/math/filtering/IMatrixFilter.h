#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::filtering {

/// A filter of images: changes the matrix in place, never its size.
class IMatrixFilter {
public:
  virtual ~IMatrixFilter() = default;
  virtual void apply(boost::numeric::ublas::matrix<double>& image) = 0;
};

}  // namespace tavri::math::filtering
