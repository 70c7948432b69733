#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::math::componentanalysis {
class IMatrixFactorization;
}  // namespace tavri::math::componentanalysis

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms {
class IStorage;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Fits the scaling to the observations, scales them and factorises them; for the AIC-selected
/// pLSA it first estimates the noise variance from neighbouring spots.
class ComponentAnalysisCore : public PipelineItem {
public:
  /// Registers "ComponentAnalysis", "Scaling", "Observations", "SpotList" and "Storage", all
  /// mandatory.
  ComponentAnalysisCore();

  /// Reports "Calculating component analysis" and takes the observations from the input (InputPort::takeValue).
  /// For an AicPlsa: reports "Estimating the noise", places every column at its spot's position
  /// in the project's registration (the matrix must have one column per spot of the list) and
  /// sets the noise variance estimated within 1.5 times the largest spot size (x and y), then
  /// reports "Estimated noise variance: <σ², six decimals>" as step 1 of 8. Then reports
  /// "Calculating matrix factorization"; at most one column is the error "scaling needs more
  /// than 1 Spectrum". Fits and applies the scaling, factorises through a forwarding callback
  /// and pushes the factorisation and the scaling, the same objects it received. A refused or
  /// cancelled factorisation pushes nothing (a refusal without its own error is reported as
  /// "The matrix factorization failed").
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<math::componentanalysis::IMatrixFactorization>> factorizationInput_;
  InputPort<std::shared_ptr<math::scaling::IScaling>> scalingInput_;
  InputPort<math::SampleMatrix> observationsInput_;
  InputPort<SpotList> spotsInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  OutputPort<std::shared_ptr<math::componentanalysis::IMatrixFactorization>> factorizationOutput_;
  OutputPort<std::shared_ptr<math::scaling::IScaling>> scalingOutput_;
};

}  // namespace tavri::ms::pipeline
