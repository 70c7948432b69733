#pragma once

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
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Checks a stored model against regions of known class: group g of the validation set holds
/// regions of the model's class g. Classifies every spot of the regions (storing what the
/// classification stores) and counts the tested and the correctly classified spectra, a spot
/// once for every region that holds it.
class Validate : public Pipeline {
public:
  /// Registers the inputs (only the result storage by name), the meta information as optional,
  /// adds the items and wires them.
  Validate();

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupIn;
  InputPort<std::vector<std::vector<std::shared_ptr<AbstractRegion>>>> validationSetIn;
  InputPort<std::string> saveNameIn;
  InputPort<std::shared_ptr<StorageObject>> modelIn;
  InputPort<std::shared_ptr<IStorage>> resultStorageIn;  // "Storage to store the results"
  /// Entries written onto the stored results; optional.
  InputPort<MetaInformation> metaInformationIn;
  OutputPort<unsigned long long> testedCountOut;
  OutputPort<unsigned long long> correctCountOut;
  /// What the classification stored.
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> objectsOut;
};

}  // namespace tavri::ms::pipeline
