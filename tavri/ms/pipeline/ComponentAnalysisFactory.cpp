/*
 * Translates the user's choices of algorithm and scaling into ready objects for the core. Two
 * helper functions each map one enumeration to a concrete class, and execute pushes what they
 * return. The numerical settings are fixed constants, so only the component count and, for some
 * algorithms, the initialization mode vary from outside.
 */
#include "tavri/ms/pipeline/ComponentAnalysisFactory.h"

#include <cstddef>

#include "tavri/math/componentanalysis/AicPlsa.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/NMFKL.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/componentanalysis/Plsa.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/math/scaling/LevelScaling.h"
#include "tavri/math/scaling/MinMaxScaling.h"
#include "tavri/math/scaling/ParetoScaling.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"

namespace tavri::ms::pipeline {

namespace {

// This tolerance and the iteration count below are shared by PLSA, NMF and AIC_PLSA, so changing
// either affects the results of all three.
constexpr double kComponentAnalysisFactoryTolerance = 1e-4;
constexpr std::uint64_t kComponentAnalysisFactoryIterations = 500;
// Used by NMF_KL only, together with its own, lower iteration count.
constexpr double kComponentAnalysisFactoryNmfKlEpsilon = 1.4917e-154;
constexpr std::uint64_t kComponentAnalysisFactoryNmfKlIterations = 100;

std::shared_ptr<math::componentanalysis::IMatrixFactorization> componentAnalysisFactoryBuild(
    ComponentAnalysisFactory::Algorithm algorithm, math::componentanalysis::InitializationMode mode,
    std::uint64_t components) {
  namespace ca = math::componentanalysis;
  // There is no default case, which lets a compiler warn when a new enumerator is not handled
  // here.
  switch (algorithm) {
    case ComponentAnalysisFactory::Algorithm::PLSA:
      return std::make_shared<ca::Plsa>(components, kComponentAnalysisFactoryTolerance,
                                        kComponentAnalysisFactoryIterations, mode);
    case ComponentAnalysisFactory::Algorithm::PCA:
      // PCA takes neither an initialization mode nor limits; the mode the caller had to supply is
      // ignored.
      return std::make_shared<ca::Pca>(components);
    case ComponentAnalysisFactory::Algorithm::NMF:
      return std::make_shared<ca::NMF>(components, kComponentAnalysisFactoryTolerance,
                                       kComponentAnalysisFactoryIterations, mode);
    case ComponentAnalysisFactory::Algorithm::AIC_PLSA:
      // No initialization mode is passed here either. This object also needs a noise variance,
      // which the core sets before factorising.
      return std::make_shared<ca::AicPlsa>(components, kComponentAnalysisFactoryTolerance,
                                           kComponentAnalysisFactoryIterations);
    case ComponentAnalysisFactory::Algorithm::NMF_KL:
      // The argument order differs from the others: the mode comes second here, but last for PLSA
      // and NMF.
      return std::make_shared<ca::NMFKL>(components, mode, kComponentAnalysisFactoryNmfKlEpsilon,
                                         kComponentAnalysisFactoryNmfKlIterations);
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return nullptr;
}

std::shared_ptr<math::scaling::IScaling> componentAnalysisFactoryScaling(ComponentAnalysisFactory::Scaling scaling) {
  namespace sc = math::scaling;
  switch (scaling) {
    case ComponentAnalysisFactory::Scaling::NONE:
      // NONE still yields an object and not a null pointer, because the core asserts that its
      // scaling is not null and calls fit and scale on it unconditionally.
      return std::make_shared<sc::AbstractScaling>();
    case ComponentAnalysisFactory::Scaling::UNIT_VARIANCE:
      return std::make_shared<sc::UnitVarianceScaling>();
    case ComponentAnalysisFactory::Scaling::LEVEL:
      return std::make_shared<sc::LevelScaling>();
    case ComponentAnalysisFactory::Scaling::PARETO:
      return std::make_shared<sc::ParetoScaling>();
    case ComponentAnalysisFactory::Scaling::MIN_MAX:
      return std::make_shared<sc::MinMaxScaling>();
  }
  return nullptr;
}

}  // namespace

ComponentAnalysisFactory::ComponentAnalysisFactory() {
  registerInput(algorithmInput_, 1, "");
  registerInput(scalingInput_, 1, "");
  registerInput(initializationInput_, 1, "");
  // All four are mandatory, so even PCA with its single parameter waits for an initialization
  // mode.
  registerInput(componentsInput_, 1, "");
}

void ComponentAnalysisFactory::execute(Callback& callback) {
  callback.status(0, 0, "Building algorithm");
  const Algorithm algorithm = *algorithmInput_.get();
  const Scaling scaling = *scalingInput_.get();
  const math::componentanalysis::InitializationMode mode = *initializationInput_.get();
  const std::size_t components = *componentsInput_.get();
  // The two results are tested separately: an unknown algorithm leaves its port without a value,
  // while a valid scaling is still pushed.
  if (auto factorization = componentAnalysisFactoryBuild(algorithm, mode, components)) {
    factorizationOutput_.push(factorization);
  }
  if (auto built = componentAnalysisFactoryScaling(scaling)) scalingOutput_.push(built);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
