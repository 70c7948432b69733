/*
 * Wraps the common mean spectrum calculation as a pipeline item: it takes the regions,
 * normalization and spectra from its inputs, has one call fill three vectors, and pushes each
 * through its own output.
 */
#include "tavri/ms/pipeline/findpeaks/CommonMeanSpectrum.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/ForwardCallback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/calculateCommonMeanSpectrum.h"

namespace tavri::ms::pipeline::findpeaks {

CommonMeanSpectrum::CommonMeanSpectrum() {
  // All three are mandatory, which execute relies on when it dereferences them.
  registerInput(spectraGroupInput_, 1, "SpectraGroup");
  registerInput(normalizationInput_, 1, "Normalization");
  registerInput(regionsInput_, 1, "RegionList");
}

void CommonMeanSpectrum::execute(Callback& callback) {
  callback.status(0, 1, "Calculating common mean spectrum");
  // Copies the list and its shared pointers, so the regions stay alive throughout the calculation.
  const std::vector<std::shared_ptr<AbstractRegion>> regions = *regionsInput_.get();
  const std::shared_ptr<Normalization> normalization = *normalizationInput_.get();
  const std::shared_ptr<SpectraGroup> spectraGroup = *spectraGroupInput_.get();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  boost::numeric::ublas::vector<double> mean;
  boost::numeric::ublas::vector<double> variance;
  boost::numeric::ublas::vector<double> skyline;
  ForwardCallback forward(callback, 1, 1);
  // Fills mean, variance and skyline together. The pushes come afterwards, so an exception thrown
  // here leaves all three outputs without a value from this run.
  algorithms::calculateCommonMeanSpectrum(regions, normalization, spectraGroup, mean, variance, skyline, forward);
  meanOutput_.push(mean);
  skylineOutput_.push(skyline);
  varianceOutput_.push(variance);
  callback.finished();
}

}  // namespace tavri::ms::pipeline::findpeaks
