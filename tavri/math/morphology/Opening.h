#pragma once

#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"
#include "tavri/math/morphology/Dilatation.h"
#include "tavri/math/morphology/Erosion.h"

namespace tavri::math::morphology {

/// Erosion followed by dilatation with the reflected structuring element (REPLICATE
/// borders): every value becomes the largest of the minima of the placements of the element
/// that cover it, so peaks narrower than the element are removed.
class Opening : public filtering::IMaskMatrixFilter<bool>, public filtering::IMaskVectorFilter<bool> {
public:
  Opening();

  using filtering::IMaskMatrixFilter<bool>::setMask;
  using filtering::IMaskVectorFilter<bool>::setMask;

  void apply(boost::numeric::ublas::vector<double>& signal) override;
  void apply(boost::numeric::ublas::matrix<double>& image) override;

  /// The dilatation mask of an opening: the mask rotated by 180 degrees around its centre; an
  /// even dimension gets a trailing false row (column), so that the result has odd size and
  /// every element covers the negated offset of its original.
  static boost::numeric::ublas::matrix<bool> reflect(const boost::numeric::ublas::matrix<bool>& mask);

private:
  Erosion erosion_;
  Dilatation dilatation_;
};

}  // namespace tavri::math::morphology
