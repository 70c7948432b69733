#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class Normalization;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Hands on the target value of a normalization.
class NormalizationReader : public PipelineItem {
public:
  /// Registers the normalization (a null one: none), mandatory and without a name.
  NormalizationReader();

  /// Pushes the normalization's target value, 1.0 without one, and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<Normalization>> normalizationInput_;
  OutputPort<double> targetValueOutput_;
};

}  // namespace tavri::ms::pipeline
