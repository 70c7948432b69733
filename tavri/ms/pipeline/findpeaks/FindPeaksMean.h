#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/MeanSpectraIterator.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/Pipeline.h"

namespace tavri::ms {
class AbstractRegion;
class IStorage;
class Normalization;
class PeakList;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::algorithms {
class IPeakSelection;
}  // namespace tavri::ms::algorithms

namespace tavri::ms::pipeline::findpeaks {

/// Peak finding in one spectrum of the regions, their mean (mode MEAN) or their skyline
/// (every other mode), stored as a peak list.
class FindPeaksMean : public Pipeline {
public:
  /// Builds and wires the items; every input is mandatory and named as its member says.
  FindPeaksMean();

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;          // "SpectraGroup"
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;        // "Normalization" (null: none)
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;  // "RegionList"
  InputPort<MeanSpectraIterator::Mode> spectrumModeInput_;              // "SpectrumMode"
  InputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionInput_;  // "Algorithm"
  InputPort<MetaInformation> metaInformationInput_;                     // "Meta information"
  InputPort<std::string> saveNameInput_;                                // "Save name"
  InputPort<std::shared_ptr<IStorage>> storageInput_;                   // "Storage to store the results"
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
  OutputPort<std::shared_ptr<PeakList>> peakListOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
