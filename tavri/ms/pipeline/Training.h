#pragma once

#include <boost/numeric/interval.hpp>  // for the intervals

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/CrossValidation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/Pipeline.h"
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"

namespace tavri::math::classification {
class ITrainer;
}  // namespace tavri::math::classification

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms {
class AbstractRegion;
class ComponentAnalysis;
class IStorage;
class Labels;
class Normalization;
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Trains a classifier on groups of regions (group i: class i) and stores the predicted labels
/// of the training spots, for LDA and SVM a component analysis of the class scores with its
/// mass axis, and the model. The spectra are either reduced to m/z intervals (intervals,
/// normalization and processing mode fed, projection mode NONE) or projected onto a component
/// analysis, which then also gives intervals, normalization and mode; never a mix of both.
class Training : public Pipeline {
public:
  /// Registers the inputs (the unnamed ones and the interval style's optional), adds the items
  /// and wires them.
  Training();

  /// True exactly for the two ways of feeding the spectra.
  bool isExecutable() const override;

  InputPort<std::shared_ptr<IStorage>> storageIn;                                    // "Storage": attributes
  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupIn;                           // "SpectraGroup"
  InputPort<std::vector<std::vector<std::shared_ptr<AbstractRegion>>>> trainingSetIn;  // "Training set"
  InputPort<std::vector<boost::numeric::interval<double>>> intervalsIn;              // optional
  InputPort<std::string> saveNameIn;                                                 // "save name"
  InputPort<std::shared_ptr<math::classification::ITrainer>> trainerIn;              // "trainer"
  InputPort<CrossValidation::Mode> cvModeIn;                                         // "cv mode"
  /// Folds (modes 2 and 4) or tested percentage (mode 3).
  InputPort<double> cvParameterIn;                                                   // optional
  InputPort<std::shared_ptr<math::scaling::IScaling>> scalingIn;                     // "scaling"
  /// Id of the attribute whose values group the spots for the stratified modes.
  InputPort<std::string> stratifyAttributeIn;                                        // optional
  /// Entries written onto every result; they win over the cross-validation's.
  InputPort<MetaInformation> metaInformationIn;                                      // optional
  InputPort<std::shared_ptr<IStorage>> resultStorageIn;              // "Storage to store the results"
  InputPort<ProjectionSpectraIteratorProxy::Mode> projectionModeIn;  // "projection mode"
  InputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisIn;              // optional
  InputPort<std::shared_ptr<Normalization>> normalizationIn;                          // "Normalization", optional
  InputPort<IntervalProcessingMode> intervalProcessingModeIn;  // "interval processing mode", optional
  /// Labels, score component analysis (LDA and SVM), model.
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> objectsOut;
  OutputPort<std::shared_ptr<StorageObject>> modelOut;
  OutputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisOut;
  OutputPort<std::shared_ptr<Labels>> labelsOut;
};

}  // namespace tavri::ms::pipeline
