#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/Pipeline.h"

namespace tavri::ms {
class AbstractRegion;
class IStorage;
class MzRange;
class Normalization;
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::algorithms {
class IPeakSelection;
}  // namespace tavri::ms::algorithms

namespace tavri::ms::pipeline::findpeaks {

/// Peak finding over individual spectra: the noise width is estimated on the regions' mean
/// spectrum, every Stride-th spectrum of the regions' spots is picked with it, and the peak
/// histogram is stored as a threshold m/z range.
class FindPeaksIndividual : public Pipeline {
public:
  /// Builds and wires the items; every input is mandatory and named as its member says.
  FindPeaksIndividual();

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;          // "SpectraGroup"
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;        // "Normalization" (null: none)
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;  // "RegionList"
  InputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionInput_;  // "Algorithm"
  InputPort<std::uint64_t> strideInput_;                                // "Stride"
  InputPort<MetaInformation> metaInformationInput_;                     // "Meta information"
  InputPort<std::string> saveNameInput_;                                // "Save name"
  InputPort<std::shared_ptr<IStorage>> storageInput_;                   // "Storage to store the results"
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
  OutputPort<std::shared_ptr<MzRange>> rangeOutput_;
  OutputPort<boost::numeric::ublas::vector<double>> histogramOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
