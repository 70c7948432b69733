/*
 * Hands a finished calculation's curves on to the region, after checking that it can still take
 * them.
 */
#include "tavri/ms/MeanSpectrumStoreFunction.h"

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

void MeanSpectrumStoreFunction::operator()(const std::shared_ptr<Normalization>& normalization,
                                           const std::vector<double>& mean, const std::vector<double>& variances,
                                           const std::vector<double>& skyline, const std::string& name,
                                           const SpotList& spots) const {
  const auto storage = region_.getStorage();
  // The pointer is tested first because containsObject is called through it; if either test fails,
  // the results are dropped without an error.
  if (storage && storage->containsObject(region_)) {
    region_.addMeanSpectrum(normalization, mean, variances, skyline, name, spots);
  }
}

}  // namespace tavri::ms
