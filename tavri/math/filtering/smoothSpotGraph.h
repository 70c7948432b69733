#pragma once

#include "tavri/Callback.h"
#include "tavri/math/filtering/SpotGraph.h"

namespace tavri::math::filtering {

/// Smooths every channel of the graph over neighbouring spots: a median filter over the 8
/// nearest spots (26 in three dimensions, that is when any spot's z differs from the first
/// spot's), then total-variation denoising (Chambolle, strength lambda, 10 iterations) over the
/// 4 nearest (6), on intensities scaled to 0..255 and neighbour distances divided by the mean
/// nearest-neighbour distance. Neighbours are sought under the l1 norm within the radius; the
/// graph keeps the short lists.
///
/// Reports the steps 2 to 8 of 8 (the neighbour search through a forwarder) and progress in the
/// loops over the spots, where a true answer stops it: it then returns false and leaves the
/// graph as far as it got. No finished report: the caller's work goes on.
///
/// Degenerate input keeps finite values: without a positive radius no spot has neighbours;
/// spots without neighbours stay out of the mean distance, and the denoising is skipped when
/// no spot has one (or lambda is not positive, where it would change nothing); when all values
/// are equal the median-filtered values are kept as they are.
bool smoothSpotGraph(SpotGraph& graph, double radius, double lambda, Callback& callback);

}  // namespace tavri::math::filtering
