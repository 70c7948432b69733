#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"

namespace tavri::ms {
class ComponentAnalysis;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Hands spectra on mapped onto the components of a component analysis, or unchanged.
class Projection : public PipelineItem {
public:
  /// Registers the spectra and the mode as mandatory, the component analysis as optional,
  /// all without a name.
  Projection();

  /// The projecting modes (SCALED, UNSCALED) wait for the component analysis.
  bool isExecutable() const override;
  /// Reports "Projecting", pushes the projected spectra (the input iterator is not advanced)
  /// and reports finished. A component analysis given with mode NONE is ignored. An invalid
  /// mode throws "Invalid projection mode" before anything is pushed.
  void execute(Callback& callback) override;

  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectraInput_;
  InputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisInput_;
  InputPort<ProjectionSpectraIteratorProxy::Mode> modeInput_;
  OutputPort<std::unique_ptr<AbstractSpectraIterator>> projectedSpectraOutput_;
};

}  // namespace tavri::ms::pipeline
