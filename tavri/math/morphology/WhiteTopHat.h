#pragma once

#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"
#include "tavri/math/morphology/Opening.h"

namespace tavri::math::morphology {

/// The data minus its opening under the same structuring element (REPLICATE borders): what
/// rises above the background; never negative for odd masks.
class WhiteTopHat : public filtering::IMaskMatrixFilter<bool>, public filtering::IMaskVectorFilter<bool> {
public:
  WhiteTopHat();

  using filtering::IMaskMatrixFilter<bool>::setMask;
  using filtering::IMaskVectorFilter<bool>::setMask;

  void apply(boost::numeric::ublas::vector<double>& signal) override;
  void apply(boost::numeric::ublas::matrix<double>& image) override;

private:
  Opening opening_;
};

}  // namespace tavri::math::morphology
