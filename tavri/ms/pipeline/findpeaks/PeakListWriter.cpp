/*
 * Stores the picked bins as a named peak list and hands the new object on, once by itself and once
 * as a list of created objects. The spectra group serves only to supply the mass axis that the bin
 * indices refer to, so the peaks must have been picked in a spectrum on that same axis.
 */
#include "tavri/ms/pipeline/findpeaks/PeakListWriter.h"

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms::pipeline::findpeaks {

PeakListWriter::PeakListWriter() {
  registerInput(peaksInput_, 1, "Peaks");
  registerInput(metaInformationInput_, 1, "MetaInformation");
  registerInput(spectraGroupInput_, 1, "SpectraGroup");
  registerInput(saveNameInput_, 1, "SaveName");
  registerInput(storageInput_, 1, "Storage to store the results");
}

void PeakListWriter::execute(Callback& callback) {
  callback.status(0, 0, "Storing results");
  const std::set<std::uint64_t> peaks = *peaksInput_.get();
  const MetaInformation metaInformation = *metaInformationInput_.get();
  const std::string saveName = *saveNameInput_.get();
  const std::shared_ptr<SpectraGroup> spectraGroup = *spectraGroupInput_.get();
  const std::shared_ptr<IStorage> storage = *storageInput_.get();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  TAVRI_ASSERT_NOT_NULL(storage);
  const ObjectName name(saveName);
  // The set yields its indices in ascending order and without duplicates, so picks of 7, 3 and 7
  // are stored as 3, 7. An empty set is no special case: a list is still requested, with no
  // indices.
  const std::shared_ptr<PeakList> peakList = storage->addPeakList(
      *spectraGroup->getGlobalMassAxis(), std::vector<std::uint64_t>(peaks.begin(), peaks.end()), name);
  peakList->setMetaInformation(metaInformation);
  peakListOutput_.push(peakList);
  createdObjectsOutput_.push(std::vector<std::shared_ptr<StorageObject>>{peakList});
  callback.finished();
}

}  // namespace tavri::ms::pipeline::findpeaks
