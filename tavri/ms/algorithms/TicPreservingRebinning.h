#pragma once

#include "tavri/ms/algorithms/Rebinning.h"

namespace tavri::ms::algorithms {

/// Spreads every source intensity over the target bins its own bin overlaps, in proportion to
/// the overlaps, so that the total is kept wherever the target bins cover the source bins.
/// A point's bin reaches half-way to its neighbours (as far beyond the ends as inside them).
/// The target axis needs at least two points (InvalidParameterException); a single source
/// point goes whole to the target bin that holds it.
class TicPreservingRebinning : public Rebinning {
public:
  std::vector<float> rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                           const std::vector<double>& targetAxis) const override;
  /// The target's bins, computed once.
  std::unique_ptr<Target> prepareTarget(const std::vector<double>& targetAxis) const override;
  void rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities, const Target& target,
             std::vector<float>& out) const override;
};

}  // namespace tavri::ms::algorithms
