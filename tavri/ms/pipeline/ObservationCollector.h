#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {
class AbstractSpectraIterator;
}  // namespace tavri::ms::pipeline

namespace tavri::ms::pipeline {

/// A sequence of spectra as an observation matrix: one column per spectrum, in order.
class ObservationCollector : public PipelineItem {
public:
  /// Registers the spectra, mandatory, unnamed.
  ObservationCollector();

  /// Reports "Collecting observations" and reads a clone of the sequence from its start,
  /// reporting progress every 16 spectra; a stop asked there ends the run without output and
  /// without finished. A spectrum whose length differs from the first one's is an error.
  /// Pushes the matrix and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectraInput_;
  OutputPort<math::SampleMatrix> observationsOutput_;
};

}  // namespace tavri::ms::pipeline
