/*
 * Finds the peaks in the pooled mean spectrum of some regions and keeps those with enough weight.
 * determine() takes the bin count from the global mass axis, pools the regions at that length and
 * leaves the choice to selectWeightedPeaks().
 */
#include "tavri/ms/algorithms/DeterminePeakIndices.h"

#include "tavri/Assert.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/algorithms/CommonRegionListMeanSpectrum.h"
#include "tavri/ms/algorithms/selectWeightedPeaks.h"

namespace tavri::ms::algorithms {

DeterminePeakIndices::DeterminePeakIndices(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                           const std::shared_ptr<Normalization>& normalization)
    : spectraGroup_(spectraGroup), normalization_(normalization) {
  TAVRI_ASSERT_NOT_NULL(spectraGroup_);
}

std::set<std::uint64_t> DeterminePeakIndices::determine(const std::vector<std::shared_ptr<AbstractRegion>>& regions,
                                                        std::vector<double> weights) {
  TAVRI_ASSERT(!regions.empty(), "Require at least one region.");
  std::vector<double> positions;
  spectraGroup_->getGlobalMassAxis()->getPositions(positions);
  // Created anew for each call, since it keeps the parts it was given and would count earlier
  // regions again. A region whose mean spectrum differs in length from the axis fails the
  // assertion in CommonMeanSpectrum::add().
  CommonRegionListMeanSpectrum common(positions.size(), normalization_);
  const std::shared_ptr<MeanSpectrumData> meanSpectrum = common.calculate(regions);
  TAVRI_ASSERT_NOT_NULL(meanSpectrum);
  return selectWeightedPeaks(meanSpectrum->getIntensities(), weights, threshold_, maxPeaks_);
}

}  // namespace tavri::ms::algorithms
