/*
 * Compares the matrix's column count with the length of the spot list and reports a mismatch
 * through the callback without throwing, so the caller has to act on the result.
 */
#include "tavri/ms/pipeline/observationsMatchSpots.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <string>

#include "tavri/Callback.h"

namespace tavri::ms::pipeline {

bool observationsMatchSpots(const math::SampleMatrix& observations, const SpotList& spots, Callback& callback) {
  if (observations.size2() == spots.size()) return true;
  callback.error("The observations have " + std::to_string(observations.size2()) + " columns but the spot list holds " +
                 std::to_string(spots.size()) + " spots");
  return false;
}

}  // namespace tavri::ms::pipeline
