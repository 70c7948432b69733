#pragma once

#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"

namespace tavri::math::morphology {

/// Moving maximum (flat grey-scale dilatation) under the bool masks, REPLICATE borders.
/// A mask without true elements yields the most negative finite double everywhere.
class Dilatation : public filtering::IMaskMatrixFilter<bool>, public filtering::IMaskVectorFilter<bool> {
public:
  Dilatation();

  using filtering::IMaskMatrixFilter<bool>::setMask;
  using filtering::IMaskVectorFilter<bool>::setMask;

  void apply(boost::numeric::ublas::vector<double>& signal) override;
  void apply(boost::numeric::ublas::matrix<double>& image) override;
};

}  // namespace tavri::math::morphology
