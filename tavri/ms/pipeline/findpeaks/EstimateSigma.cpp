/*
 * Settles the peak width of an orthogonal-matching-pursuit selection from the incoming intensities
 * and notes it in the meta information that travels on with the results. The selection is changed
 * in place through its shared pointer, so other holders of the object see the new sigma too, and a
 * later run with it finds a non-zero value and keeps that. It is pushed only after its sigma is
 * settled, so an item that picks with it should take it from here.
 */
#include "tavri/ms/pipeline/findpeaks/EstimateSigma.h"

#include <boost/numeric/ublas/vector.hpp>
#include <iomanip>
#include <locale>
#include <sstream>

#include "tavri/Assert.h"
#include "tavri/ms/algorithms/IPeakSelection.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/algorithms/estimateSigma.h"

namespace tavri::ms::pipeline::findpeaks {

EstimateSigma::EstimateSigma() {
  registerInput(intensitiesInput_, 1, "Intensities");
  registerInput(selectionInput_, 1, "Algorithm");
  registerInput(metaInformationInput_, 1, "MetaInformation");
}

void EstimateSigma::execute(Callback& callback) {
  callback.status(0, 0, "Estimating Sigma");
  const std::shared_ptr<algorithms::IPeakSelection> selection = *selectionInput_.get();
  TAVRI_ASSERT_NOT_NULL(selection);
  const boost::numeric::ublas::vector<double> intensities = *intensitiesInput_.get();
  MetaInformation metaInformation = *metaInformationInput_.get();
  double sigma = 0.0;
  if (auto* omp = dynamic_cast<algorithms::PeakSelectionOMP*>(selection.get())) {
    // Zero stands for "not set", so the exact comparison is enough. A width of 0.75 skips the
    // estimate and is recorded as "0.750000".
    if (omp->getSigma() == 0.0) {
      omp->setSigma(algorithms::estimateSigma(intensities, 5, 5.01, 2, 10));
    }
    sigma = omp->getSigma();
    // Stored texts keep the decimal point whatever the process locale.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6) << sigma;
    metaInformation.enterGroup("Tool");
    metaInformation.enterGroup("Parameters");
    metaInformation["Sigma"] = text.str();
    metaInformation.leaveGroup();
    metaInformation.leaveGroup();
  }
  sigmaOutput_.push(sigma);
  selectionOutput_.push(selection);
  metaInformationOutput_.push(metaInformation);
  callback.finished();
}

}  // namespace tavri::ms::pipeline::findpeaks
