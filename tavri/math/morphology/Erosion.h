#pragma once

#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"

namespace tavri::math::morphology {

/// Moving minimum (flat grey-scale erosion) under the bool masks, REPLICATE borders.
/// A mask without true elements yields the most positive finite double everywhere.
class Erosion : public filtering::IMaskMatrixFilter<bool>, public filtering::IMaskVectorFilter<bool> {
public:
  Erosion();

  using filtering::IMaskMatrixFilter<bool>::setMask;
  using filtering::IMaskVectorFilter<bool>::setMask;

  void apply(boost::numeric::ublas::vector<double>& signal) override;
  void apply(boost::numeric::ublas::matrix<double>& image) override;
};

}  // namespace tavri::math::morphology
