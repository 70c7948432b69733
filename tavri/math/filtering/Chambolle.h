#pragma once

#include <cstddef>

#include "tavri/math/filtering/IMatrixFilter.h"
#include "tavri/math/filtering/ITVFilter.h"

namespace tavri::math::filtering {

/// Rudin-Osher-Fatemi total-variation denoising by Chambolle's projection algorithm (step
/// 0.25, a fixed number of iterations): u = f - strength * div p. Smooths noise, keeps edges;
/// a larger strength smooths more. Strengths and weights must be greater than 0.
class Chambolle : public ITVFilter, public IMatrixFilter {
public:
  Chambolle(double strength, std::size_t iterations);

  void apply(SpotGraph& graph) override;
  /// Gradients along the neighbour records: per axis, the mean over the neighbours on the
  /// positive (divergence: negative) side of that axis. Records without a direction (two
  /// spots at one place) take part in neither mean.
  void apply(SpotGraph& graph, const std::vector<double>& weights) override;
  /// Forward differences between 4-neighbours of the pixel grid.
  void apply(boost::numeric::ublas::matrix<double>& image) override;

private:
  void denoiseChannel(const SpotGraph& graph, const std::vector<double>& weights, std::vector<double>& values);

  std::size_t iterations_;
};

}  // namespace tavri::math::filtering
