#include "tavri/math/filtering/NeighbourSearch.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::filtering {

namespace {

// Spots per batch of cells between two cancellation checks, and the number of spots from
// which the batches are shared among threads.
constexpr std::size_t kNeighbourSearchBatchSpots = std::size_t{1} << 16;
constexpr std::size_t kNeighbourSearchParallelSpots = std::size_t{1} << 14;

}  // namespace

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
  // Cell lists stored back to back: cellStart[c] .. cellStart[c + 1] index `members`, each
  // list in increasing spot order.
  const std::size_t cellTotal = size[0] * size[1] * size[2];
  std::vector<std::size_t> cellStart(cellTotal + 1, 0);
  auto cellIndex = [&](std::size_t x, std::size_t y, std::size_t z) { return (x * size[1] + y) * size[2] + z; };
  if (callback.isCancelled()) {
    return;
  }

  std::vector<std::size_t> cellOf(spots);
  for (std::size_t s = 0; s < spots; ++s) {
    std::array<std::size_t, 3> cell{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      cell[axis] = static_cast<std::size_t>(std::floor((positions[s][axis] - lowest[axis]) / radius_));
    }
    cellOf[s] = cellIndex(cell[0], cell[1], cell[2]);
    ++cellStart[cellOf[s] + 1];
  }
  for (std::size_t c = 0; c < cellTotal; ++c) {
    cellStart[c + 1] += cellStart[c];
  }
  std::vector<std::size_t> members(spots);
  {
    std::vector<std::size_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t s = 0; s < spots; ++s) {
      members[fill[cellOf[s]]++] = s;
    }
  }
  std::vector<std::size_t>().swap(cellOf);
  if (callback.isCancelled()) {
    return;
  }

  // Every spot collects its own candidates: the spots of the 3 x 3 x 3 block of cells around
  // its cell, cells in order of x, then y, then z index, each cell's spots in increasing order.
  // That is the order in which a single pass over the cells, testing each pair once, offers
  // them to the spot (the cells before its own as pairs tested there, its own cell's pairs,
  // then the cells after it), so ties fall the same way; and since a spot's list depends on
  // nothing else, the spots can be handled in parallel with identical results.
  // Batches of about kNeighbourSearchBatchSpots spots lie between cancellation checks.
  std::vector<std::size_t> batchEnds;
  for (std::size_t c = 0; c < cellTotal; ++c) {
    if (c + 1 == cellTotal || cellStart[c + 1] - (batchEnds.empty() ? 0 : cellStart[batchEnds.back()]) >=
                                  kNeighbourSearchBatchSpots) {
      batchEnds.push_back(c + 1);
    }
  }
  const bool parallel = spots >= kNeighbourSearchParallelSpots;
  std::size_t batchFirst = 0;
  for (const std::size_t batchEnd : batchEnds) {
#pragma omp parallel if (parallel)
    {
      boost::numeric::ublas::vector<double> difference(3);
#pragma omp for schedule(dynamic, 64)
      for (std::ptrdiff_t c = static_cast<std::ptrdiff_t>(batchFirst); c < static_cast<std::ptrdiff_t>(batchEnd); ++c) {
        const auto current = static_cast<std::size_t>(c);
        if (cellStart[current] == cellStart[current + 1]) {
          continue;
        }
        const std::size_t x = current / (size[1] * size[2]);
        const std::size_t y = current / size[2] % size[1];
        const std::size_t z = current % size[2];
        for (std::size_t k = cellStart[current]; k < cellStart[current + 1]; ++k) {
          const std::size_t spot = members[k];
          for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(x + 1, size[0] - 1); ++nx) {
            for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(y + 1, size[1] - 1); ++ny) {
              for (std::size_t nz = z == 0 ? 0 : z - 1; nz <= std::min(z + 1, size[2] - 1); ++nz) {
                const std::size_t other = cellIndex(nx, ny, nz);
                for (std::size_t m = cellStart[other]; m < cellStart[other + 1]; ++m) {
                  if (members[m] != spot) {
                    testCandidate(positions, spot, members[m], difference);
                  }
                }
              }
            }
          }
        }
      }
    }
    batchFirst = batchEnd;
    if (callback.isCancelled()) {
      return;
    }
  }
  callback.finished();
}

void NeighbourSearch::testCandidate(const std::vector<std::array<double, 3>>& positions, std::size_t spot,
                                    std::size_t candidate, boost::numeric::ublas::vector<double>& difference) {
  double* d = difference.data().begin();
  for (std::size_t axis = 0; axis < 3; ++axis) {
    d[axis] = positions[candidate][axis] - positions[spot][axis];
  }
  const double distance = metric_->norm(difference);
  std::vector<Neighbour>& records = neighbours_[spot];
  if (!wouldAccept(records, distance)) {
    return;
  }
  offerNeighbour(records, Neighbour{candidate, distance, {d[0] / distance, d[1] / distance, d[2] / distance}});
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
  if (records.capacity() == 0) {
    // One allocation per list: it never holds more than maxNeighbours records.
    records.reserve(std::min<std::size_t>(maxNeighbours_, 64));
  }
  // A full list drops its last (farthest) record, which is farther than the candidate, so
  // dropping it first changes nothing and keeps the list within its reserve.
  if (records.size() == maxNeighbours_) {
    records.pop_back();
  }
  const auto after = std::upper_bound(records.begin(), records.end(), candidate.distance,
                                      [](double distance, const Neighbour& record) { return distance < record.distance; });
  records.insert(after, candidate);
}

}  // namespace tavri::math::filtering
