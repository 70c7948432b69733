#pragma once

#include "tavri/ms/algorithms/Rebinning.h"

namespace tavri::ms::algorithms {

/// Adds every source intensity to the nearest target point; a source point half-way between
/// two target points goes to the lower one. Source points below the first target point are
/// dropped; those beyond the last target point are added to the last one.
class NearestRebinning : public Rebinning {
public:
  std::vector<float> rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                           const std::vector<double>& targetAxis) const override;
};

}  // namespace tavri::ms::algorithms
