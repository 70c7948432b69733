#pragma once

#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/SpotList.h"

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms::pipeline {

/// True when the matrix has one column per spot of the list; otherwise reports the error
/// "The observations have <c> columns but the spot list holds <n> spots" and answers false.
bool observationsMatchSpots(const math::SampleMatrix& observations, const SpotList& spots, Callback& callback);

}  // namespace tavri::ms::pipeline
