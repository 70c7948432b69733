#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/math/filtering/Neighbour.h"
#include "tavri/math/metrics/INorm.h"

namespace tavri::math::filtering {

/// Joins every spot to its nearest other spots within a radius: the neighbour lists of a spot
/// graph. A grid of cells whose side is the radius keeps the search close to linear in the
/// number of spots; with the l1, Euclidean or maximum norm every pair within the radius is
/// found.
class NeighbourSearch {
public:
  /// The metric is held by reference and must outlive the search. A radius that is not
  /// greater than 0 and a neighbour count of 0 are refused.
  NeighbourSearch(const metrics::INorm& metric, double radius, std::size_t maxNeighbours);

  /// Finds, for every spot, at most maxNeighbours nearest spots within the radius (inclusive),
  /// ordered by distance; on equal distances the spots tested first win, in a fixed order of
  /// the grid cells. Large searches run on the OpenMP threads with the same result.
  /// Reports "Finding Neighbours", checks for cancellation between the phases and after each
  /// batch of cells, and reports finished unless cancelled (the lists of the spots not yet
  /// reached are then empty). Each call starts from empty lists. At least one position is
  /// needed; all coordinates must be finite; a grid of cells that does not fit into memory
  /// is refused with a TavriException naming its size.
  void findNeighbours(const std::vector<std::array<double, 3>>& positions, Callback& callback);

  /// The lists of the last search, one per spot.
  const std::vector<std::vector<Neighbour>>& getNeighbours() const { return neighbours_; }

private:
  struct Grid;

  Grid allocateGrid(const std::array<double, 3>& lowest, const std::array<double, 3>& highest) const;
  void fillCells(Grid& grid, const std::vector<std::array<double, 3>>& positions) const;
  void searchCells(const Grid& grid, std::size_t firstCell, std::size_t endCell);

  std::vector<std::vector<Neighbour>> neighbours_;
  const metrics::INorm* metric_;
  double radius_;
  std::size_t maxNeighbours_;
};

}  // namespace tavri::math::filtering
