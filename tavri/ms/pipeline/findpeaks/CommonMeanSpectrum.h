#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline::findpeaks {

/// The mean, skyline (per-bin maximum) and variance spectra over the spots of a list of
/// regions, each spot counted once.
class CommonMeanSpectrum : public PipelineItem {
public:
  /// Registers "SpectraGroup", "Normalization" (a null one: none) and "RegionList", all mandatory.
  CommonMeanSpectrum();

  /// Reports "Calculating common mean spectrum" as step 0 of 1 and the computation's own
  /// steps one further, then pushes mean, skyline and variance, in this order, and reports
  /// finished. A cancelled computation still pushes its partial vectors.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;
  OutputPort<boost::numeric::ublas::vector<double>> meanOutput_;
  OutputPort<boost::numeric::ublas::vector<double>> skylineOutput_;
  OutputPort<boost::numeric::ublas::vector<double>> varianceOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
