#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class ComponentAnalysis;
class Normalization;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Hands on how a stored component analysis was made: its m/z intervals, the processing mode
/// of those intervals and its normalization.
class ComponentAnalysisReader : public PipelineItem {
public:
  /// Registers the component analysis, mandatory and without a name.
  ComponentAnalysisReader();

  /// Reports "Reading component analysis", pushes the intervals, the normalization (null for
  /// none) and the interval processing mode, and reports finished. A stored mode other than
  /// 0 and 1 is the error "Unknown interval processing mode"; the mode is not pushed then.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisInput_;
  OutputPort<MzRange::Range> intervalsOutput_;
  OutputPort<IntervalProcessingMode> intervalProcessingModeOutput_;
  OutputPort<std::shared_ptr<Normalization>> normalizationOutput_;
};

}  // namespace tavri::ms::pipeline
