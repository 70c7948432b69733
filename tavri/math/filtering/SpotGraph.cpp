/*
 * Rejects a spot graph whose parts do not fit together, throwing at the first mismatch it meets
 * and leaving the graph unchanged.
 */
#include "tavri/math/filtering/SpotGraph.h"

#include <boost/numeric/ublas/vector.hpp>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::filtering {

void checkSpotGraph(const SpotGraph& graph) {
  const std::size_t spots = graph.values.size();
  // Has to come first: the loop below reads neighbours[i] for every spot and would run past the
  // end of a shorter outer vector.
  if (graph.neighbours.size() != spots) {
    throw InvalidParameterException("Spot graph has " + std::to_string(spots) + " value vectors but " +
                                    std::to_string(graph.neighbours.size()) + " neighbour lists");
  }
  for (std::size_t i = 0; i < spots; ++i) {
    // Spot 0 sets the channel count. It is read only inside the loop, so a graph without spots
    // passes.
    if (graph.values[i].size() != graph.values[0].size()) {
      throw InvalidParameterException("Spot graph values of spot " + std::to_string(i) + " have " +
                                      std::to_string(graph.values[i].size()) + " channels instead of " +
                                      std::to_string(graph.values[0].size()));
    }
    for (const Neighbour& neighbour : graph.neighbours[i]) {
      if (neighbour.index >= spots) {
        throw InvalidParameterException("Spot graph neighbour " + std::to_string(neighbour.index) +
                                        " of spot " + std::to_string(i) + " is not a spot");
      }
    }
  }
}

}  // namespace tavri::math::filtering
