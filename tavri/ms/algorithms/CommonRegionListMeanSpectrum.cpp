/*
 * Feeds the stored mean spectra of regions, with their spot counts, into one CommonMeanSpectrum
 * and returns its pooled result. Parts gather in common_ and are not removed, so a second
 * calculate() on the same instance pools its regions on top of the earlier ones.
 */
#include "tavri/ms/algorithms/CommonRegionListMeanSpectrum.h"

#include "tavri/Assert.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/algorithms/meanSpectrumPooling.h"

namespace tavri::ms::algorithms {

CommonRegionListMeanSpectrum::CommonRegionListMeanSpectrum(std::size_t length,
                                                           const std::shared_ptr<Normalization>& normalization)
    : common_(std::make_shared<CommonMeanSpectrum>(length)), normalization_(normalization) {}

void CommonRegionListMeanSpectrum::add(const std::shared_ptr<AbstractRegion>& region) {
  TAVRI_ASSERT_NOT_NULL(region);
  std::shared_ptr<MeanSpectrum> meanSpectrum = region->getMeanSpectrum(normalization_);
  if (!meanSpectrum) {
    NoCallback callback;
    region->calculateMeanSpectrum(callback);
    // Asked for again because the calculation stores its result in the region; it may still be
    // absent for this normalisation, which the assertion below catches.
    meanSpectrum = region->getMeanSpectrum(normalization_);
  }
  TAVRI_ASSERT_NOT_NULL(meanSpectrum);
  common_->add(storedMeanSpectrumData(*meanSpectrum, region->getSpotCount()));
}

std::shared_ptr<MeanSpectrumData> CommonRegionListMeanSpectrum::calculate(
    const std::vector<std::shared_ptr<AbstractRegion>>& regions) {
  for (const auto& region : regions) {
    add(region);
  }
  return common_->calculate();
}

}  // namespace tavri::ms::algorithms
