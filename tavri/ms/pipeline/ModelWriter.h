#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::math::classification {
class AbstractClassificationModel;
}  // namespace tavri::math::classification

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms {
class ComponentAnalysis;
class IStorage;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Stores a trained LDA or SVM model with everything needed to apply it later to other
/// spectra: the learnt scaling, the m/z intervals, the interval processing mode and the
/// normalization of the component analysis the classifier writer made, the normalization's
/// target value and, for LDA, the projection the spectra went through. The target value is
/// the meta value "TargetNormValue": six decimals where they give the value back exactly (1000
/// is "1000.000000"), otherwise 17 significant digits, so that a target such as 4e-7 does not
/// come back as 0.
class ModelWriter : public PipelineItem {
 public:
  /// Registers "save name", "model", "scaling", "mzrange", "component analysis" and "Storage to
  /// store the results" as mandatory, the projection as optional and unnamed.
  ModelWriter();

  /// Reports "Storing Model", then "Storing LDA Model" or "Storing SVM Model"; stores the model
  /// as save name + "-Model" (an SVM with one child of the same name per binary model), pushes
  /// the stored model and the list of created objects (the model alone) and reports finished.
  /// A model of another kind is the error "Unsupported Model": nothing is stored or pushed.
  void execute(Callback& callback) override;

  InputPort<std::string> saveNameInput_;
  InputPort<std::shared_ptr<math::classification::AbstractClassificationModel>> modelInput_;
  InputPort<std::shared_ptr<math::scaling::IScaling>> scalingInput_;
  InputPort<MzRange::Range> intervalsInput_;
  InputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisInput_;
  InputPort<std::shared_ptr<ms::ComponentAnalysis>> projectionInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
  OutputPort<std::shared_ptr<StorageObject>> modelObjectOutput_;
};

}  // namespace tavri::ms::pipeline
