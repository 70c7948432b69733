/*
 * Configures one SpectraIterator from the inputs and pushes a clone of it. No spectrum is
 * requested here: intensities are read when a later item asks the iterator for them. The optional
 * settings have to be applied before the clone is pushed, since it carries only what was set by
 * then.
 */
#include "tavri/ms/pipeline/SpectraGroupReader.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/SpectraIterator.h"
#include "tavri/ms/pipeline/pushClone.h"

namespace tavri::ms::pipeline {

SpectraGroupReader::SpectraGroupReader() {
  registerInput(spectraGroupInput_, 1, "");
  registerInput(normalizationInput_, 1, "");
  registerInput(intervalsInput_, 0, "");
  registerInput(intervalProcessingModeInput_, 0, "");
  registerInput(spotsInput_, 0, "");
  registerInput(targetNormalizationInput_, 0, "");
}

bool SpectraGroupReader::isExecutable() const {
  // A processing mode without intervals is accepted; execute then leaves the spectra unreduced.
  return !(intervalsInput_.hasValue() && !intervalProcessingModeInput_.hasValue());
}

void SpectraGroupReader::execute(Callback& callback) {
  callback.status(0, 0, "Reading spectra group");
  const std::shared_ptr<SpectraGroup> spectraGroup = *spectraGroupInput_.get();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  SpectraIterator spectra(spectraGroup, *normalizationInput_.get());
  const std::shared_ptr<SamplePositions> massAxis = spectraGroup->getGlobalMassAxis();
  std::vector<double> positions;
  massAxis->getPositions(positions);
  if (intervalsInput_.hasValue() && intervalProcessingModeInput_.hasValue()) {
    const MzRange::Range& intervals = *intervalsInput_.get();
    // setIntervals drops intervals that meet no bin, after which values and intervals would no
    // longer line up. Three intervals with data for only two give 2 < 3 and stop here.
    if (findNonEmptyMassIndexRanges(positions, intervals).size() < intervals.size()) {
      callback.error("No data for some of the intervals");
      return;
    }
    spectra.setIntervals(intervals, *intervalProcessingModeInput_.get());
  }
  if (spotsInput_.hasValue()) {
    spectra.setSpots(*spotsInput_.get());
  }
  if (targetNormalizationInput_.hasValue()) {
    // The iterator's factor becomes this target divided by the normalization's own, so 50 over 100
    // halves each value; with a null normalization nothing changes.
    spectra.setNormalizationTarget(*targetNormalizationInput_.get());
  }
  boost::numeric::ublas::vector<double> massValues(positions.size());
  std::copy(positions.begin(), positions.end(), massValues.begin());
  pushClone(spectraOutput_, spectra);
  massValuesOutput_.push(massValues);
  massAxisOutput_.push(massAxis);
  storageOutput_.push(spectraGroup->getStorage());
  callback.finished();
}

}  // namespace tavri::ms::pipeline
