#pragma once

#include <cstddef>

#include "tavri/math/filtering/IColorFilter.h"
#include "tavri/math/filtering/IVectorFilter.h"

namespace tavri::math::filtering {

/// Moving average of a signal; mean of a spot and its neighbours in a spot graph.
class MeanFilter : public IVectorFilter, public IColorFilter {
public:
  /// Window of `window` entries: window / 2 before the centre, the rest after it.
  /// A window of 0 is refused.
  explicit MeanFilter(std::size_t window);

  /// Mean over [i - left, i + right]; entries outside the signal count as 0 and the divisor
  /// is always the full window, so the ends are pulled towards 0.
  void apply(boost::numeric::ublas::vector<double>& signal) override;
  /// Every spot becomes the mean of its own and its neighbours' values, all spots computed
  /// from the unfiltered values.
  void apply(SpotGraph& graph) override;

private:
  std::size_t left_;
  std::size_t right_;
};

}  // namespace tavri::math::filtering
