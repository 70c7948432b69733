#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/algorithms/CommonMeanSpectrum.h"
#include "tavri/ms/algorithms/MeanSpectrumData.h"

namespace tavri::ms::algorithms {

/// Pools the stored mean spectra of whole regions under one normalisation (none when empty);
/// spots that several regions share count once per region.
class CommonRegionListMeanSpectrum {
public:
  CommonRegionListMeanSpectrum(std::size_t length, const std::shared_ptr<Normalization>& normalization);

  /// Adds the region's stored mean spectrum, calculating the region's missing mean spectra
  /// first when there is none. Assertion failures for a null region and when no mean spectrum
  /// can be had.
  void add(const std::shared_ptr<AbstractRegion>& region);
  /// Adds every region in order and pools them.
  std::shared_ptr<MeanSpectrumData> calculate(const std::vector<std::shared_ptr<AbstractRegion>>& regions);

private:
  std::shared_ptr<CommonMeanSpectrum> common_;
  std::shared_ptr<Normalization> normalization_;
};

}  // namespace tavri::ms::algorithms
