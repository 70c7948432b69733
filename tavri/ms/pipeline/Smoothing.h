#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"

namespace tavri::ms {
class IStorage;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Denoises an observation matrix over the sample: every feature of every spot's column is
/// median-filtered over the spot's neighbours, then total-variation denoised, as the tools'
/// spot loader smooths its spectra.
class Smoothing : public PipelineItem {
public:
  /// Registers "Observations", "SpotList", "Storage" and "Strength", all mandatory.
  Smoothing();

  /// Reports "Smoothing observations", takes the observations from the input (InputPort::takeValue). Strength
  /// NONE pushes them unchanged without reading the project. Otherwise the matrix must have one
  /// column per spot of the list (else an error, nothing pushed) and the project a registration
  /// (else "The project has no registration"); the smoothed copy is pushed. A stop asked through
  /// progress ends the run without output and without finished. Equal values everywhere and
  /// spots without neighbours keep finite values (see smoothSpots).
  void execute(Callback& callback) override;

  InputPort<math::SampleMatrix> observationsInput_;
  InputPort<SpotList> spotsInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  InputPort<SmoothingStrength> strengthInput_;
  OutputPort<math::SampleMatrix> observationsOutput_;
};

}  // namespace tavri::ms::pipeline
