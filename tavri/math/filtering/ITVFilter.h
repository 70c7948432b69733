#pragma once

#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/filtering/IColorFilter.h"

namespace tavri::math::filtering {

/// Total-variation denoising of a spot graph, channel by channel along the neighbour lists.
class ITVFilter : public IColorFilter {
public:
  /// Denoises with the filter's own strength at every spot.
  void apply(SpotGraph& graph) override = 0;
  /// Denoises with one strength (weight) per spot.
  virtual void apply(SpotGraph& graph, const std::vector<double>& weights) = 0;

protected:
  /// Dual field of the last run, one vector per spot; working storage.
  std::vector<boost::numeric::ublas::vector<double>> dual_;
  double lambda_ = 0.0;
};

}  // namespace tavri::math::filtering
