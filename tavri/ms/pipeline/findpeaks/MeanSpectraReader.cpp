/*
 * Builds an iterator over the regions' mean spectra and pushes it together with the mass axis of
 * the spectra group. The axis goes out in two forms, as plain m/z values and as the shared object.
 */
#include "tavri/ms/pipeline/findpeaks/MeanSpectraReader.h"

#include <algorithm>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/pushClone.h"

namespace tavri::ms::pipeline::findpeaks {

MeanSpectraReader::MeanSpectraReader() {
  registerInput(regionsInput_, 1, "");
  registerInput(spectraGroupInput_, 1, "");
  registerInput(normalizationInput_, 1, "");
  registerInput(modeInput_, 1, "");
  registerInput(intervalsInput_, 0, "");
  registerInput(intervalProcessingModeInput_, 0, "");
}

bool MeanSpectraReader::isExecutable() const {
  // Both inputs are optional, so their registration does not hold the item back when only the
  // intervals have arrived. A mode without intervals does not block; execute then ignores it.
  return !(intervalsInput_.hasValue() && !intervalProcessingModeInput_.hasValue());
}

void MeanSpectraReader::execute(Callback& callback) {
  callback.status(0, 0, "Reading mean spectra");
  const std::shared_ptr<SpectraGroup> spectraGroup = *spectraGroupInput_.get();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  MeanSpectraIterator iterator(*regionsInput_.get(), spectraGroup, *normalizationInput_.get());
  iterator.setMode(*modeInput_.get());
  if (intervalsInput_.hasValue() && intervalProcessingModeInput_.hasValue()) {
    iterator.setIntervals(*intervalsInput_.get(), *intervalProcessingModeInput_.get());
  }
  const std::shared_ptr<SamplePositions> massAxis = spectraGroup->getGlobalMassAxis();
  std::vector<double> positions;
  massAxis->getPositions(positions);
  // The axis fills a std::vector while the port carries a ublas vector, which needs its full size
  // before the copy writes into it.
  boost::numeric::ublas::vector<double> massValues(positions.size());
  std::copy(positions.begin(), positions.end(), massValues.begin());
  // The port carries a unique_ptr to the base class, and the local iterator ends with this method,
  // so a clone is handed on.
  pushClone(spectraOutput_, iterator);
  massValuesOutput_.push(massValues);
  massAxisOutput_.push(massAxis);
  callback.finished();
}

}  // namespace tavri::ms::pipeline::findpeaks
