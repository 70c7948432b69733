#pragma once

#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/BorderPadding.h"
#include "tavri/math/filtering/IMatrixFilter.h"

namespace tavri::math::filtering {

/// An image filter that slides a mask of T (bool: structuring element, double: weights) over
/// the border-padded image. For an even mask size 2r the window reaches r - 1 elements before
/// and r after the output element.
template <typename T>
class IMaskMatrixFilter : public IMatrixFilter {
public:
  explicit IMaskMatrixFilter(int borderMode) : mask_(1, 1, T(1)), borderMode_(borderMode) {}

  /// Stores the mask unchanged; a mask without rows or columns is refused.
  void setMask(const boost::numeric::ublas::matrix<T>& mask) {
    if (mask.size1() == 0 || mask.size2() == 0) {
      throw InvalidParameterException("A matrix mask needs at least one row and one column");
    }
    mask_ = mask;
  }

  void setBorderMode(int borderMode) { borderMode_ = borderMode; }

protected:
  boost::numeric::ublas::matrix<double> pad(const boost::numeric::ublas::matrix<double>& input) const {
    return padMatrix(input, mask_.size1(), mask_.size2(), borderMode_);
  }

  boost::numeric::ublas::matrix<T> mask_;
  int borderMode_;
};

}  // namespace tavri::math::filtering
