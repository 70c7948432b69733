#pragma once

#include "tavri/math/filtering/IColorFilter.h"
#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"

namespace tavri::math::filtering {

/// Moving median under a structuring element (REPLICATE borders for both masks); median of a
/// spot and its neighbours, channel by channel, in a spot graph.
class MedianFilter : public IColorFilter, public IMaskMatrixFilter<bool>, public IMaskVectorFilter<bool> {
public:
  MedianFilter();

  using IMaskMatrixFilter<bool>::setMask;
  using IMaskVectorFilter<bool>::setMask;

  /// Every entry becomes the median of the padded entries under the true mask elements;
  /// unchanged when the mask holds no true element.
  void apply(boost::numeric::ublas::vector<double>& signal) override;
  void apply(boost::numeric::ublas::matrix<double>& image) override;
  /// Every value becomes the median of the spot's own value and its neighbours', all spots
  /// computed from the unfiltered values.
  void apply(SpotGraph& graph) override;
};

}  // namespace tavri::math::filtering
