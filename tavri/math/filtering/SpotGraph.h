#pragma once

#include <array>
#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/filtering/Neighbour.h"

namespace tavri::math::filtering {

/// Spots of a measurement with their channel values and spatial neighbours.
struct SpotGraph {
  /// One vector per spot, all of the same length (the channels); the only member that
  /// colour filters change.
  std::vector<boost::numeric::ublas::vector<double>> values;
  /// x, y, z of every spot in world units.
  std::vector<std::array<double, 3>> positions;
  /// The neighbours of every spot, ordered by ascending distance; records of equal distance
  /// keep the order in which they were inserted.
  std::vector<std::vector<Neighbour>> neighbours;
};

/// Throws InvalidParameterException unless the graph has one neighbour list per spot, every
/// neighbour index names a spot and all value vectors have the same length.
void checkSpotGraph(const SpotGraph& graph);

}  // namespace tavri::math::filtering
