#pragma once

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/filtering/BorderPadding.h"
#include "tavri/math/filtering/IVectorFilter.h"

namespace tavri::math::filtering {

/// A vector filter that slides a mask of T (bool: structuring element, double: weights) over
/// the border-padded signal. The mask always has odd length; its middle element sits over
/// the output position.
template <typename T>
class IMaskVectorFilter : public IVectorFilter {
public:
  explicit IMaskVectorFilter(int borderMode) : mask_(1, T(1)), borderMode_(borderMode) {}

  /// Stores the mask; an even-length mask gets one false (0) element appended, so its window
  /// covers one more entry before the centre than after. An empty mask becomes (false).
  void setMask(const boost::numeric::ublas::vector<T>& mask) {
    if (mask.size() % 2 == 1) {
      mask_ = mask;
      return;
    }
    boost::numeric::ublas::vector<T> odd(mask.size() + 1);
    for (std::size_t i = 0; i < mask.size(); ++i) {
      odd(i) = mask(i);
    }
    odd(mask.size()) = T(0);
    mask_ = odd;
  }

  void setBorderMode(int borderMode) { borderMode_ = borderMode; }

protected:
  boost::numeric::ublas::vector<double> pad(const boost::numeric::ublas::vector<double>& input) const {
    return padVector(input, mask_.size(), borderMode_);
  }

  boost::numeric::ublas::vector<T> mask_;
  int borderMode_;
};

}  // namespace tavri::math::filtering
