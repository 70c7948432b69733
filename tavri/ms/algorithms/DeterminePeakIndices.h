#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::algorithms {

/// Picks the bins that are peaks of the common mean spectrum of a set of regions and carry a
/// large enough weight (a correlation or a discrimination score per bin).
class DeterminePeakIndices {
public:
  /// A null spectra group is an assertion failure; the normalisation may be empty (none).
  DeterminePeakIndices(const std::shared_ptr<SpectraGroup>& spectraGroup,
                       const std::shared_ptr<Normalization>& normalization);

  /// No limit unless set.
  void setMaxPeaks(std::uint64_t maxPeaks) { maxPeaks_ = maxPeaks; }
  /// 0 unless set; a peak's weight must be strictly greater.
  void setThreshold(double threshold) { threshold_ = threshold; }

  /// The local maxima (window 3) of the regions' pooled stored mean spectra whose weight
  /// (one per bin of the mass axis) is above the threshold; of those at most maxPeaks, the
  /// largest weights first (ties by lower bin). An empty region list is an assertion failure.
  std::set<std::uint64_t> determine(const std::vector<std::shared_ptr<AbstractRegion>>& regions,
                                    std::vector<double> weights);

private:
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  std::uint64_t maxPeaks_ = std::numeric_limits<std::uint64_t>::max();
  double threshold_ = 0.0;
};

}  // namespace tavri::ms::algorithms
