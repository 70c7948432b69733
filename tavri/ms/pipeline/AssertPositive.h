#pragma once

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// Makes an observation matrix non-negative for the factorisations that need it.
class AssertPositive : public PipelineItem {
public:
  /// Registers "Observations", mandatory.
  AssertPositive();

  /// Reports "Asserting positive observations", takes the matrix from the input (InputPort::takeValue), sets
  /// every entry below 0 to 0 (negative zero and NaN stay), warns "Input data has negative
  /// entries. Treating them as zero" once when any entry changed, pushes the copy and reports
  /// finished.
  void execute(Callback& callback) override;

  InputPort<math::SampleMatrix> observationsInput_;
  OutputPort<math::SampleMatrix> observationsOutput_;
};

}  // namespace tavri::ms::pipeline
