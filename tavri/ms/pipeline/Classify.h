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
class ComponentAnalysis;
class IStorage;
class Labels;
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Applies a stored LDA or SVM model to every spot of a list of regions: the spectra are read
/// as at training time (the model's intervals, processing mode, normalization and target value,
/// and its projection), and the labels are stored, for LDA and SVM with a component analysis of
/// the class scores and its mass axis.
class Classify : public Pipeline {
public:
  /// Registers the inputs without names, the meta information as optional, adds the items and
  /// wires them.
  Classify();

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupIn;
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsIn;
  InputPort<std::string> saveNameIn;
  InputPort<std::shared_ptr<IStorage>> resultStorageIn;
  InputPort<std::shared_ptr<StorageObject>> modelIn;
  /// Entries written onto the stored results; optional.
  InputPort<MetaInformation> metaInformationIn;
  /// Labels, then the score component analysis when one was stored.
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> objectsOut;
  OutputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisOut;
  OutputPort<std::shared_ptr<Labels>> labelsOut;
};

}  // namespace tavri::ms::pipeline
