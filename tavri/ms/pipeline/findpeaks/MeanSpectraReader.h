#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/MeanSpectraIterator.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SamplePositions;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline::findpeaks {

/// Turns a list of regions into an iterator over their mean (or skyline) spectra, optionally
/// reduced to m/z intervals, and hands on the project's mass axis.
class MeanSpectraReader : public PipelineItem {
public:
  /// Registers regions, spectra group, normalization (a null one: none) and mode as mandatory,
  /// the m/z intervals and their processing mode as optional, all without a name.
  MeanSpectraReader();

  /// Not ready while intervals wait for their processing mode.
  bool isExecutable() const override;
  /// Reports "Reading mean spectra", pushes the iterator (reduced when both intervals and
  /// their mode arrived), the mass axis's m/z values and the mass axis, and reports finished.
  /// "Port is already closed" on a second run.
  void execute(Callback& callback) override;

  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;
  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;
  InputPort<MeanSpectraIterator::Mode> modeInput_;
  InputPort<MzRange::Range> intervalsInput_;
  InputPort<IntervalProcessingMode> intervalProcessingModeInput_;
  OutputPort<std::unique_ptr<AbstractSpectraIterator>> spectraOutput_;
  OutputPort<std::shared_ptr<SamplePositions>> massAxisOutput_;
  OutputPort<boost::numeric::ublas::vector<double>> massValuesOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
