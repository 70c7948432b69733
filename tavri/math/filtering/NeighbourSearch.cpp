#include "tavri/math/filtering/NeighbourSearch.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <new>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/PhysicalMemory.h"
#include "tavri/TavriException.h"
#include "tavri/math/metrics/l1Norm.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/math/metrics/linfNorm.h"

namespace tavri::math::filtering {

namespace {

// Spots per batch of cells between two cancellation checks, and the number of spots from
// which the batches are shared among threads.
constexpr std::size_t kNeighbourSearchBatchSpots = std::size_t{1} << 16;
constexpr std::size_t kNeighbourSearchParallelSpots = std::size_t{1} << 14;

using NeighbourSearchPoint = std::array<double, 3>;

void neighbourSearchCheckPositions(const std::vector<NeighbourSearchPoint>& positions) {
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
}

// Lowest and highest coordinate per axis.
std::pair<NeighbourSearchPoint, NeighbourSearchPoint> neighbourSearchBounds(
    const std::vector<NeighbourSearchPoint>& positions) {
  NeighbourSearchPoint lowest = positions[0];
  NeighbourSearchPoint highest = positions[0];
  for (const auto& position : positions) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      lowest[axis] = std::min(lowest[axis], position[axis]);
      highest[axis] = std::max(highest[axis], position[axis]);
    }
  }
  return {lowest, highest};
}

[[noreturn]] void neighbourSearchRefuseGrid(const std::array<double, 3>& cells) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(0);
  text << std::fixed << "The neighbour search grid of " << cells[0] << " x " << cells[1] << " x " << cells[2]
       << " cells does not fit into memory";
  throw TavriException(text.str());
}

// Ends of batches of whole cells of about kNeighbourSearchBatchSpots spots each.
std::vector<std::size_t> neighbourSearchBatches(const std::vector<std::size_t>& cellStart) {
  std::vector<std::size_t> batchEnds;
  const std::size_t cellTotal = cellStart.size() - 1;
  for (std::size_t c = 0; c < cellTotal; ++c) {
    if (c + 1 == cellTotal ||
        cellStart[c + 1] - (batchEnds.empty() ? 0 : cellStart[batchEnds.back()]) >= kNeighbourSearchBatchSpots) {
      batchEnds.push_back(c + 1);
    }
  }
  return batchEnds;
}

// The three norms of the smoothing searches, inlined with exactly the arithmetic of their
// classes, so that distances and therefore ties come out bit for bit the same.
struct NeighbourSearchL1 {
  double operator()(double dx, double dy, double dz) { return std::abs(dx) + std::abs(dy) + std::abs(dz); }
};

struct NeighbourSearchL2 {
  double operator()(double dx, double dy, double dz) { return std::sqrt(dx * dx + dy * dy + dz * dz); }
};

struct NeighbourSearchLinf {
  double operator()(double dx, double dy, double dz) {
    double largest = 0.0;
    for (const double value : {dx, dy, dz}) {
      if (std::abs(value) > largest) largest = std::abs(value);
    }
    return largest;
  }
};

// Any other norm, through its virtual operation.
struct NeighbourSearchAnyNorm {
  explicit NeighbourSearchAnyNorm(const metrics::INorm& norm) : norm_(&norm), difference_(3) {}
  double operator()(double dx, double dy, double dz) {
    difference_(0) = dx;
    difference_(1) = dy;
    difference_(2) = dz;
    return norm_->norm(difference_);
  }
  const metrics::INorm* norm_;
  boost::numeric::ublas::vector<double> difference_;
};

// A run of consecutive cells (one z column of the 3 x 3 x 3 block) as a range of members.
struct NeighbourSearchRun {
  std::size_t begin;
  std::size_t end;
};

}  // namespace

// Cell lists stored back to back: cellStart[c] .. cellStart[c + 1] index `members` (the spots,
// each list in increasing order) and `memberPositions` (their positions, copied so that a
// cell's candidates lie side by side in memory).
struct NeighbourSearch::Grid {
  NeighbourSearchPoint lowest{};
  std::array<std::size_t, 3> size{};
  std::vector<std::size_t> cellStart;
  std::vector<std::size_t> members;
  std::vector<NeighbourSearchPoint> memberPositions;

  std::size_t cellIndex(std::size_t x, std::size_t y, std::size_t z) const { return (x * size[1] + y) * size[2] + z; }

  template <typename Distance>
  void search(const NeighbourSearch& settings, std::size_t firstCell, std::size_t endCell, Distance distance,
              std::vector<std::vector<Neighbour>>& neighbours) const;
};

// Every spot collects its own candidates: the spots of the 3 x 3 x 3 block of cells around its
// cell, cells in order of x, then y, then z index, each cell's spots in increasing order. That
// is the order in which a single pass over the cells, testing each pair once, offers them to
// the spot (the cells before its own as pairs tested there, its own cell's pairs, then the
// cells after it), so ties fall the same way; and since a spot's list depends on nothing else,
// the cells can be handled in parallel with identical results. The cells of one z column of
// the block are consecutive, so their spots form one run of `members`.
template <typename Distance>
void NeighbourSearch::Grid::search(const NeighbourSearch& settings, std::size_t firstCell, std::size_t endCell,
                                   Distance distance, std::vector<std::vector<Neighbour>>& neighbours) const {
  const double radius = settings.radius_;
  const std::size_t most = settings.maxNeighbours_;
  const bool parallel = members.size() >= kNeighbourSearchParallelSpots;
#pragma omp parallel if (parallel) firstprivate(distance)
  {
    // The kept candidates of one spot: distance and member position, nearest first.
    std::vector<std::pair<double, std::size_t>> kept;
#pragma omp for schedule(dynamic, 64)
    for (std::ptrdiff_t c = static_cast<std::ptrdiff_t>(firstCell); c < static_cast<std::ptrdiff_t>(endCell); ++c) {
      const auto current = static_cast<std::size_t>(c);
      if (cellStart[current] == cellStart[current + 1]) {
        continue;
      }
      const std::size_t x = current / (size[1] * size[2]);
      const std::size_t y = current / size[2] % size[1];
      const std::size_t z = current % size[2];
      const std::size_t zLow = z == 0 ? 0 : z - 1;
      const std::size_t zHigh = std::min(z + 1, size[2] - 1);
      std::array<NeighbourSearchRun, 9> runs{};
      std::size_t runCount = 0;
      for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(x + 1, size[0] - 1); ++nx) {
        for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(y + 1, size[1] - 1); ++ny) {
          const NeighbourSearchRun run{cellStart[cellIndex(nx, ny, zLow)], cellStart[cellIndex(nx, ny, zHigh) + 1]};
          if (run.begin != run.end) {
            runs[runCount++] = run;
          }
        }
      }
      for (std::size_t self = cellStart[current]; self < cellStart[current + 1]; ++self) {
        const NeighbourSearchPoint& at = memberPositions[self];
        // A candidate is kept when within the radius, and once the list is full only when
        // nearer than its farthest record: as far as that one does not displace it.
        kept.clear();
        bool full = false;
        for (std::size_t r = 0; r < runCount; ++r) {
          for (std::size_t m = runs[r].begin; m < runs[r].end; ++m) {
            const NeighbourSearchPoint& other = memberPositions[m];
            const double d = distance(other[0] - at[0], other[1] - at[1], other[2] - at[2]);
            if ((full ? !(d < kept.back().first) : !(d <= radius)) || m == self) {
              continue;
            }
            // Insert after the records of equal distance, dropping the farthest of a full list.
            std::size_t slot = kept.size();
            if (full) {
              --slot;
            } else {
              kept.emplace_back();
            }
            for (; slot > 0 && kept[slot - 1].first > d; --slot) {
              kept[slot] = kept[slot - 1];
            }
            kept[slot] = {d, m};
            full = kept.size() == most;
          }
        }
        std::vector<Neighbour>& records = neighbours[members[self]];
        records.reserve(kept.size());
        for (const auto& [d, m] : kept) {
          const NeighbourSearchPoint& other = memberPositions[m];
          records.push_back(Neighbour{
              members[m], d, {(other[0] - at[0]) / d, (other[1] - at[1]) / d, (other[2] - at[2]) / d}});
        }
      }
    }
  }
}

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
  neighbourSearchCheckPositions(positions);
  neighbours_.assign(positions.size(), {});
  const auto [lowest, highest] = neighbourSearchBounds(positions);
  if (callback.isCancelled()) {
    return;
  }
  Grid grid = allocateGrid(lowest, highest);
  if (callback.isCancelled()) {
    return;
  }
  fillCells(grid, positions);
  if (callback.isCancelled()) {
    return;
  }
  std::size_t batchFirst = 0;
  for (const std::size_t batchEnd : neighbourSearchBatches(grid.cellStart)) {
    searchCells(grid, batchFirst, batchEnd);
    batchFirst = batchEnd;
    if (callback.isCancelled()) {
      return;
    }
  }
  callback.finished();
}

NeighbourSearch::Grid NeighbourSearch::allocateGrid(const std::array<double, 3>& lowest,
                                                    const std::array<double, 3>& highest) const {
  // Every spot fits with at least one spare cell per axis.
  std::array<double, 3> cells{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    cells[axis] = std::ceil((highest[axis] - lowest[axis]) / radius_ + 1.5);
  }
  const double cellTotal = cells[0] * cells[1] * cells[2];
  const double bytes = (cellTotal + 1.0) * static_cast<double>(sizeof(std::size_t));
  if (!(bytes <= static_cast<double>(getAvailablePhysicalMemory()))) {
    neighbourSearchRefuseGrid(cells);
  }
  Grid grid;
  grid.lowest = lowest;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    grid.size[axis] = static_cast<std::size_t>(cells[axis]);
  }
  try {
    grid.cellStart.assign(grid.size[0] * grid.size[1] * grid.size[2] + 1, 0);
  } catch (const std::bad_alloc&) {
    neighbourSearchRefuseGrid(cells);
  }
  return grid;
}

void NeighbourSearch::fillCells(Grid& grid, const std::vector<std::array<double, 3>>& positions) const {
  const std::size_t spots = positions.size();
  std::vector<std::size_t> cellOf(spots);
  for (std::size_t s = 0; s < spots; ++s) {
    std::array<std::size_t, 3> cell{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      cell[axis] = static_cast<std::size_t>(std::floor((positions[s][axis] - grid.lowest[axis]) / radius_));
    }
    cellOf[s] = grid.cellIndex(cell[0], cell[1], cell[2]);
    ++grid.cellStart[cellOf[s] + 1];
  }
  const std::size_t cellTotal = grid.cellStart.size() - 1;
  for (std::size_t c = 0; c < cellTotal; ++c) {
    grid.cellStart[c + 1] += grid.cellStart[c];
  }
  grid.members.resize(spots);
  grid.memberPositions.resize(spots);
  std::vector<std::size_t> fill(grid.cellStart.begin(), grid.cellStart.end() - 1);
  for (std::size_t s = 0; s < spots; ++s) {
    const std::size_t member = fill[cellOf[s]]++;
    grid.members[member] = s;
    grid.memberPositions[member] = positions[s];
  }
}

void NeighbourSearch::searchCells(const Grid& grid, std::size_t firstCell, std::size_t endCell) {
  const std::type_info& norm = typeid(*metric_);
  if (norm == typeid(metrics::l1Norm)) {
    grid.search(*this, firstCell, endCell, NeighbourSearchL1{}, neighbours_);
  } else if (norm == typeid(metrics::l2Norm)) {
    grid.search(*this, firstCell, endCell, NeighbourSearchL2{}, neighbours_);
  } else if (norm == typeid(metrics::linfNorm)) {
    grid.search(*this, firstCell, endCell, NeighbourSearchLinf{}, neighbours_);
  } else {
    grid.search(*this, firstCell, endCell, NeighbourSearchAnyNorm(*metric_), neighbours_);
  }
}

}  // namespace tavri::math::filtering
