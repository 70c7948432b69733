#pragma once

#include <cstdint>
#include <memory>

#include "tavri/Callback.h"
#include "tavri/math/componentanalysis/InitializationMode.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::math::componentanalysis {
class IMatrixFactorization;
}  // namespace tavri::math::componentanalysis

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms::pipeline {

/// Turns the user's choices into the factorisation object and the scaling object of a
/// component analysis.
class ComponentAnalysisFactory : public PipelineItem {
public:
  enum class Algorithm : std::int32_t { PLSA = 0, PCA = 1, NMF = 2, AIC_PLSA = 3, NMF_KL = 4 };
  enum class Scaling : std::int32_t { NONE = 0, UNIT_VARIANCE = 1, LEVEL = 2, PARETO = 3, MIN_MAX = 4 };

  /// Registers the algorithm, the scaling, the initialisation mode and the number of
  /// components, all mandatory and without a name.
  ComponentAnalysisFactory();

  /// Reports "Building algorithm", pushes the factorisation (pLSA and NMF with tolerance 1e-4
  /// and at most 500 iterations, AIC-pLSA likewise, NMF-KL with the constant 1.4917e-154 and at
  /// most 100 iterations) and the scaling (NONE: a scaling with empty offset and quotient), and
  /// reports finished. A value outside its enumeration pushes nothing on that output.
  void execute(Callback& callback) override;

  InputPort<Algorithm> algorithmInput_;
  InputPort<Scaling> scalingInput_;
  InputPort<math::componentanalysis::InitializationMode> initializationInput_;
  InputPort<unsigned long long> componentsInput_;
  OutputPort<std::shared_ptr<math::componentanalysis::IMatrixFactorization>> factorizationOutput_;
  OutputPort<std::shared_ptr<math::scaling::IScaling>> scalingOutput_;
};

}  // namespace tavri::ms::pipeline
