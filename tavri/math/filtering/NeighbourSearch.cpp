#include "tavri/math/filtering/NeighbourSearch.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::filtering {

NeighbourSearch::NeighbourSearch(const metrics::INorm& metric, double radius, std::size_t maxNeighbours)
    : metric_(&metric), radius_(radius), maxNeighbours_(maxNeighbours) {
  if (!(radius > 0.0) || !std::isfinite(radius)) {
    throw InvalidParameterException("The neighbour search radius must be a finite number greater than 0");
  }
  if (maxNeighbours == 0) {
    throw InvalidParameterException("The neighbour search must keep at least one neighbour per spot");
  }
}

void NeighbourSearch::findNeighbours(const std::vector<std::array<double, 3>>& positions, Callback& callback) {
  callback.status(0, 1, "Finding Neighbours");
  if (positions.empty()) {
    throw InvalidParameterException("The neighbour search needs at least one spot position");
  }
  for (std::size_t s = 0; s < positions.size(); ++s) {
    for (const double coordinate : positions[s]) {
      if (!std::isfinite(coordinate)) {
        throw InvalidParameterException("Position of spot " + std::to_string(s) + " is not finite");
      }
    }
  }
  const std::size_t spots = positions.size();
  neighbours_.assign(spots, {});

  std::array<double, 3> lowest = positions[0];
  std::array<double, 3> highest = positions[0];
  for (const auto& position : positions) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      lowest[axis] = std::min(lowest[axis], position[axis]);
      highest[axis] = std::max(highest[axis], position[axis]);
    }
  }
  if (callback.isCancelled()) {
    return;
  }

  // Every spot fits with at least one spare cell per axis.
  std::array<std::size_t, 3> size{};
  double cellCount = 1.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double cells = std::ceil((highest[axis] - lowest[axis]) / radius_ + 1.5);
    cellCount *= cells;
    if (!(cellCount <= 1e15)) {
      throw std::bad_alloc();
    }
    size[axis] = static_cast<std::size_t>(cells);
  }
  std::vector<std::vector<std::size_t>> grid(size[0] * size[1] * size[2]);
  auto cellIndex = [&](std::size_t x, std::size_t y, std::size_t z) { return (x * size[1] + y) * size[2] + z; };
  if (callback.isCancelled()) {
    return;
  }

  for (std::size_t s = 0; s < spots; ++s) {
    std::array<std::size_t, 3> cell{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      cell[axis] = static_cast<std::size_t>(std::floor((positions[s][axis] - lowest[axis]) / radius_));
    }
    grid[cellIndex(cell[0], cell[1], cell[2])].push_back(s);
  }
  if (callback.isCancelled()) {
    return;
  }

  boost::numeric::ublas::vector<double> difference(3);
  std::vector<std::size_t> gathered;
  // Cells in order of x, then y, then z index; a processed cell is emptied, so each pair of
  // cells is handled once and earlier cells' spots win ties.
  for (std::size_t x = 0; x < size[0]; ++x) {
    for (std::size_t y = 0; y < size[1]; ++y) {
      for (std::size_t z = 0; z < size[2]; ++z) {
        std::vector<std::size_t>& cell = grid[cellIndex(x, y, z)];
        if (cell.empty()) {
          continue;
        }
        for (std::size_t a = 0; a + 1 < cell.size(); ++a) {
          for (std::size_t b = a + 1; b < cell.size(); ++b) {
            testPair(positions, cell[a], cell[b], difference);
          }
        }
        gathered.clear();
        for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(x + 1, size[0] - 1); ++nx) {
          for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(y + 1, size[1] - 1); ++ny) {
            for (std::size_t nz = z == 0 ? 0 : z - 1; nz <= std::min(z + 1, size[2] - 1); ++nz) {
              if (nx == x && ny == y && nz == z) {
                continue;
              }
              const std::vector<std::size_t>& other = grid[cellIndex(nx, ny, nz)];
              gathered.insert(gathered.end(), other.begin(), other.end());
            }
          }
        }
        for (const std::size_t a : cell) {
          for (const std::size_t b : gathered) {
            testPair(positions, a, b, difference);
          }
        }
        std::vector<std::size_t>().swap(cell);
        if (callback.isCancelled()) {
          return;
        }
      }
    }
  }
  callback.finished();
}

void NeighbourSearch::testPair(const std::vector<std::array<double, 3>>& positions, std::size_t a, std::size_t b,
                               boost::numeric::ublas::vector<double>& difference) {
  double* d = difference.data().begin();
  for (std::size_t axis = 0; axis < 3; ++axis) {
    d[axis] = positions[b][axis] - positions[a][axis];
  }
  const double distance = metric_->norm(difference);
  std::vector<Neighbour>& atA = neighbours_[a];
  std::vector<Neighbour>& atB = neighbours_[b];
  const bool toA = wouldAccept(atA, distance);
  const bool toB = wouldAccept(atB, distance);
  if (!toA && !toB) {
    return;
  }
  Neighbour record{b, distance, {d[0] / distance, d[1] / distance, d[2] / distance}};
  if (toA) {
    offerNeighbour(atA, record);
  }
  if (toB) {
    record.index = a;
    for (double& component : record.direction) {
      component = -component;
    }
    offerNeighbour(atB, record);
  }
}

bool NeighbourSearch::wouldAccept(const std::vector<Neighbour>& records, double distance) const {
  if (!(distance <= radius_)) {
    return false;
  }
  // A candidate as far as the current farthest one does not displace it.
  return records.size() < maxNeighbours_ || distance < records.back().distance;
}

void NeighbourSearch::offerNeighbour(std::vector<Neighbour>& records, const Neighbour& candidate) const {
  if (!wouldAccept(records, candidate.distance)) {
    return;
  }
  const auto after = std::upper_bound(records.begin(), records.end(), candidate.distance,
                                      [](double distance, const Neighbour& record) { return distance < record.distance; });
  records.insert(after, candidate);
  if (records.size() > maxNeighbours_) {
    records.pop_back();
  }
}

}  // namespace tavri::math::filtering
