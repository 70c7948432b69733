#pragma once

#include <memory>
#include <string>

#include "tavri/Callback.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"

namespace tavri::math::classification {
class IClassifier;
}  // namespace tavri::math::classification

namespace tavri::ms {
class ComponentAnalysis;
class Normalization;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Rebuilds the classifier of a stored LDA or SVM model and hands on how new spectra must be
/// read to look like the training spectra: intervals, interval processing mode, normalization
/// and its target value, and the projection.
class ModelReader : public PipelineItem {
 public:
  /// Registers the model object, mandatory and unnamed.
  ModelReader();

  /// Reports "Reading model", then "Identified LDA Model" or "Identified SVM Model" and
  /// "Model has PCA projection" or "Model has no projection"; pushes the outputs and reports
  /// finished. Any other object is the error "Unsupported Model" (nothing pushed). A stored
  /// interval processing mode other than 0 and 1 is not pushed. A "TargetNormValue" that is no
  /// number throws std::invalid_argument "invalid stod argument", one beyond the range of a
  /// double std::out_of_range "stod argument out of range"; without one the target is 1.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<StorageObject>> modelObjectInput_;
  OutputPort<std::shared_ptr<ms::ComponentAnalysis>> projectionOutput_;
  OutputPort<std::shared_ptr<math::classification::IClassifier>> classifierOutput_;
  OutputPort<MzRange::Range> intervalsOutput_;
  OutputPort<double> targetNormalizationOutput_;
  OutputPort<std::shared_ptr<Normalization>> normalizationOutput_;
  OutputPort<ProjectionSpectraIteratorProxy::Mode> projectionModeOutput_;
  OutputPort<IntervalProcessingMode> intervalProcessingModeOutput_;
};

}  // namespace tavri::ms::pipeline
