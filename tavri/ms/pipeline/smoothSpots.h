#pragma once

#include "tavri/math/filtering/SpotGraph.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms {
class Registration;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The total-variation strength of a smoothing strength: 0.1 for weak and medium, 0.5 strong,
/// 1.0 very strong, 0 for none and for values outside the enumeration.
double getSmoothingLambda(SmoothingStrength strength);

/// Smooths the graph of the spots (one entry per spot of the list, in its order) over
/// neighbouring spots within three times the largest spot size of the registration (negative
/// sizes ignored), with the total-variation strength of the smoothing strength; see
/// math::filtering::smoothSpotGraph for the steps, their reports and the degenerate cases.
/// False when stopped through the callback's progress answer.
bool smoothSpots(math::filtering::SpotGraph& graph, const Registration& registration, const SpotList& spots,
                 SmoothingStrength strength, Callback& callback);

}  // namespace tavri::ms::pipeline
