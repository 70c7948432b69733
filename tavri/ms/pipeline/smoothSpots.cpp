/*
 * Derives the two parameters of the spot graph smoothing, a distance from the spot sizes and a
 * strength from the enumeration, and hands them to smoothSpotGraph.
 */
#include "tavri/ms/pipeline/smoothSpots.h"

#include <algorithm>

#include "tavri/Callback.h"
#include "tavri/math/filtering/smoothSpotGraph.h"
#include "tavri/ms/Registration.h"

namespace tavri::ms::pipeline {

double getSmoothingLambda(SmoothingStrength strength) {
  switch (strength) {
    case SmoothingStrength::WEAK:
    case SmoothingStrength::MEDIUM:
      return 0.1;
    case SmoothingStrength::STRONG:
      return 0.5;
    case SmoothingStrength::VERY_STRONG:
      return 1.0;
    default:
      return 0.0;
  }
}

bool smoothSpots(math::filtering::SpotGraph& graph, const Registration& registration, const SpotList& spots,
                 SmoothingStrength strength, Callback& callback) {
  // Starting from 0 makes negative sizes drop out and gives a distance of 0 for an empty list;
  // sizes 20 and 50 give 3.0 * 50 = 150.
  double largest = 0.0;
  for (const std::uint64_t spot : spots) {
    for (const double size : registration.getSpotSize(spot)) largest = std::max(largest, size);
  }
  return math::filtering::smoothSpotGraph(graph, 3.0 * largest, getSmoothingLambda(strength), callback);
}

}  // namespace tavri::ms::pipeline
