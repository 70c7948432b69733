#pragma once

#include "tavri/ms/algorithms/Rebinning.h"

namespace tavri::ms::algorithms {

/// Linear interpolation of the source curve at every target point inside the source range;
/// target points outside it stay 0.
class InterpolatingRebinning : public Rebinning {
public:
  std::vector<float> rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                           const std::vector<double>& targetAxis) const override;
};

}  // namespace tavri::ms::algorithms
