#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <memory>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::algorithms {
class IPeakSelection;
}  // namespace tavri::ms::algorithms

namespace tavri::ms::pipeline::findpeaks {

/// Gives an orthogonal-matching-pursuit selection its peak width before it picks: a sigma of 0
/// is estimated from the spectrum and set on the shared selection itself, and the width used
/// is recorded in the meta information under Tool/Parameters/Sigma.
class EstimateSigma : public PipelineItem {
public:
  /// Registers "Intensities", "Algorithm" and "MetaInformation", all mandatory.
  EstimateSigma();

  /// Reports "Estimating Sigma". For an OMP selection pushes its sigma (estimated when it was
  /// 0; 0 when none can be estimated), the selection and the meta information with "Sigma"
  /// (six decimals, point as separator) below "Tool" and "Parameters" of its current group,
  /// which stays its current group. Any other selection: 0, the selection and the meta
  /// information unchanged. Then reports finished.
  void execute(Callback& callback) override;

  InputPort<boost::numeric::ublas::vector<double>> intensitiesInput_;
  InputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionInput_;
  InputPort<MetaInformation> metaInformationInput_;
  OutputPort<double> sigmaOutput_;
  OutputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionOutput_;
  OutputPort<MetaInformation> metaInformationOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
