/*
 * Takes one spectrum and one peak selection from the input ports, runs the selection in the
 * calling thread and pushes the resulting set of bins.
 */
#include "tavri/ms/pipeline/findpeaks/PickOnSingle.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/ForwardCallback.h"
#include "tavri/ms/algorithms/IPeakSelection.h"

namespace tavri::ms::pipeline::findpeaks {

PickOnSingle::PickOnSingle() {
  registerInput(intensitiesInput_, 1, "Intensities");
  registerInput(selectionInput_, 1, "Algorithm");
}

void PickOnSingle::execute(Callback& callback) {
  callback.status(0, 0, "Finding peaks");
  const boost::numeric::ublas::vector<double> intensities = *intensitiesInput_.get();
  const std::shared_ptr<algorithms::IPeakSelection> selection = *selectionInput_.get();
  // The port can deliver an empty pointer, so it is checked before selectPeaks is called through
  // it.
  TAVRI_ASSERT_NOT_NULL(selection);
  ForwardCallback forward(callback, 0, 0);
  peaksOutput_.push(selection->selectPeaks(intensities, forward));
  callback.finished();
}

}  // namespace tavri::ms::pipeline::findpeaks
