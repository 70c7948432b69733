#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <memory>

#include "tavri/Callback.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class IStorage;
class Normalization;
class SamplePositions;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {
class AbstractSpectraIterator;
}  // namespace tavri::ms::pipeline

namespace tavri::ms::pipeline {

/// The entry of the pipelines that read spectra: an iterator over the spectra of a spectra
/// group (optionally normalised, reduced to m/z intervals, restricted to spots and scaled to
/// a target normalisation value), with the project's mass axis and storage.
class SpectraGroupReader : public PipelineItem {
public:
  /// Registers the spectra group and the normalization (a null one: none) as mandatory, the
  /// intervals, their processing mode, the spots and the target value as optional, all
  /// without a name.
  SpectraGroupReader();

  /// Not ready while intervals wait for their processing mode.
  bool isExecutable() const override;
  /// Reports "Reading spectra group"; pushes the iterator, the m/z values of the whole mass
  /// axis (also when the spectra are reduced), the mass axis and the storage, and reports
  /// finished. An interval that covers no bin of the mass axis is the error "No data for some
  /// of the intervals": nothing is pushed and finished is not reported.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;
  InputPort<MzRange::Range> intervalsInput_;
  InputPort<IntervalProcessingMode> intervalProcessingModeInput_;
  InputPort<SpotList> spotsInput_;
  InputPort<double> targetNormalizationInput_;
  OutputPort<boost::numeric::ublas::vector<double>> massValuesOutput_;
  OutputPort<std::unique_ptr<AbstractSpectraIterator>> spectraOutput_;
  OutputPort<std::shared_ptr<SamplePositions>> massAxisOutput_;
  OutputPort<std::shared_ptr<IStorage>> storageOutput_;
};

}  // namespace tavri::ms::pipeline
