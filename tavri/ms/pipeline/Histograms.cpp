/*
 * Counts the peaks per bin over the chosen spots and stores the counts as a thresholded m/z range
 * in the storage that the spectra group belongs to.
 */
#include "tavri/ms/pipeline/Histograms.h"

#include "tavri/Assert.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/pipeline/countPeaksPerBin.h"

namespace tavri::ms::pipeline {

Histograms::Histograms() {
  registerInput(spotListInput_, 1, "Spot list");
  registerInput(spectraGroupInput_, 1, "Spectra group");
  registerInput(saveNameInput_, 1, "Save name");
}

void Histograms::execute(Callback& callback) {
  callback.status(0, 0, "Building histogram");
  const std::shared_ptr<SpectraGroup> spectraGroup = *spectraGroupInput_.get();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  const SpotList spots = *spotListInput_.get();
  const std::string saveName = *saveNameInput_.get();
  const auto counts = countPeaksPerBin(*spectraGroup, spots, callback);
  // Without counts the run ends before anything is stored or pushed, and finished is not reported
  // from here.
  if (!counts) {
    return;
  }
  const std::shared_ptr<IStorage> storage = spectraGroup->getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);
  // The counts are stored against the group's global mass axis, and the threshold is derived from
  // the number of spots.
  const auto range = storage->addThresholdMzRange(
      *spectraGroup->getGlobalMassAxis(), *counts, ObjectName(saveName), peakCountThreshold(spots.size()));
  range->setMetaValue("DataDescription", "Count");
  range->setThresholdMode(1);
  // Both ports receive the same object, once in a list of general storage objects and once with
  // its own type.
  createdObjectsOutput_.push(std::vector<std::shared_ptr<StorageObject>>{range});
  rangeOutput_.push(range);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
