/*
 * Clamps the matrix in place in a single pass, noting only whether anything changed, so that one
 * warning covers all entries.
 */
#include "tavri/ms/pipeline/AssertPositive.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <utility>

#include "tavri/ms/pipeline/pushMoved.h"

namespace tavri::ms::pipeline {

AssertPositive::AssertPositive() { registerInput(observationsInput_, 1, "Observations"); }

void AssertPositive::execute(Callback& callback) {
  callback.status(0, 0, "Asserting positive observations");
  math::SampleMatrix observations = observationsInput_.takeValue();
  bool changed = false;
  for (double& value : observations.data()) {
    if (value < 0.0) {
      value = 0.0;
      changed = true;
    }
  }
  if (changed) callback.warning("Input data has negative entries. Treating them as zero");
  // The matrix is given away here, so clamping has to be complete and nothing may read it
  // afterwards.
  pushMoved(observationsOutput_, std::move(observations));
  callback.finished();
}

}  // namespace tavri::ms::pipeline
