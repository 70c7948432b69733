#pragma once

#include <boost/numeric/interval.hpp>  // for the intervals

#include <memory>
#include <vector>

#include "src/Modules/ModuleTask.h"
#include "tavri/math/componentanalysis/InitializationMode.h"
#include "tavri/ms/pipeline/ComponentAnalysis.h"
#include "tavri/ms/pipeline/ComponentAnalysisFactory.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"

namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms

/// A component analysis on its way to the worker: runs the component-analysis pipeline over the
/// snapshot's regions and keeps the objects it stored. The regions are the snapshot's.
class ComponentAnalysisTask : public ModuleTask {
public:
  using Algorithm = tavri::ms::pipeline::ComponentAnalysisFactory::Algorithm;
  using Scaling = tavri::ms::pipeline::ComponentAnalysisFactory::Scaling;
  using SpectrumMode = tavri::ms::pipeline::ComponentAnalysis::SpectrumMode;

  explicit ComponentAnalysisTask(std::shared_ptr<tavri::ms::IStorage> storage);
  ~ComponentAnalysisTask() override;

  /// When the pipeline is not ready: its own reason, then "Cannot execute component analysis",
  /// and nothing is stored.
  void run() override;

  std::vector<boost::numeric::interval<double>> intervals;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;
  SpectrumMode spectrumMode = SpectrumMode::INDIVIDUAL;
  tavri::ms::pipeline::SmoothingStrength smoothing = tavri::ms::pipeline::SmoothingStrength::NONE;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  Scaling scaling = Scaling::NONE;
  Algorithm algorithm = Algorithm::PLSA;
  tavri::math::componentanalysis::InitializationMode initialization = tavri::math::componentanalysis::RANDOM_INITIALIZATION;
  unsigned long long components = 0;
};
