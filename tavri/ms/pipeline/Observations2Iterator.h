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

/// An observation matrix as a sequence of spectra, one per column.
class Observations2Iterator : public PipelineItem {
public:
  /// Registers the observations, mandatory, unnamed.
  Observations2Iterator();

  /// Reports "Collecting observations"; pushes an iterator over the matrix, taken from the
  /// input (InputPort::takeValue: copied only while another item shares it), and reports
  /// finished.
  void execute(Callback& callback) override;

  InputPort<math::SampleMatrix> observationsInput_;
  OutputPort<std::unique_ptr<AbstractSpectraIterator>> spectraOutput_;
};

}  // namespace tavri::ms::pipeline
