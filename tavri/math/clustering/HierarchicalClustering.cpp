#include "tavri/math/clustering/HierarchicalClustering.h"

#include <omp.h>

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <boost/numeric/ublas/vector.hpp>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::clustering {
namespace {

constexpr std::size_t hierarchicalNoSlot = std::numeric_limits<std::size_t>::max();
// Queue building walks the pairs in square tiles for cache locality.
constexpr std::size_t hierarchicalTileSize = 30;
// Below this many elementary operations a merge update runs on the calling thread alone: the
// barriers of a parallel region cost more than they save, above all on a busy machine.
constexpr std::size_t hierarchicalParallelWork = 200000;

/// Two clusters (ids i < j), their distance and the versions of both clusters when it was
/// taken: an entry whose cluster has merged since is stale and skipped when it comes up. Equal
/// distances order by the ids, so the closest pair is the same however the candidates are
/// spread over the queues.
struct HierarchicalCandidate {
  float d;
  std::size_t i;
  std::size_t j;
  std::uint32_t versionI;
  std::uint32_t versionJ;

  bool operator<(const HierarchicalCandidate& other) const {
    if (d != other.d) return d < other.d;
    if (i != other.i) return i < other.i;
    if (j != other.j) return j < other.j;
    if (versionI != other.versionI) return versionI < other.versionI;
    return versionJ < other.versionJ;
  }
};

/// Ascending candidates, never longer than the queue limit. The largest entry of a queue never
/// grows while the queue is in use, so a pair it refused is never smaller than anything it holds.
using HierarchicalQueue = std::set<HierarchicalCandidate>;

void hierarchicalOffer(HierarchicalQueue& queue, const HierarchicalCandidate& candidate, std::size_t limit) {
  if (queue.size() < limit) {
    queue.insert(candidate);
    return;
  }
  const auto largest = std::prev(queue.end());
  if (candidate < *largest) {
    queue.erase(largest);
    queue.insert(candidate);
  }
}

/// Dot product with four partial sums (the order is fixed, so results are reproducible).
double hierarchicalDot(const double* a, const double* b, std::size_t length) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::size_t k = 0;
  for (; k + 4 <= length; k += 4) {
    s0 += a[k] * b[k];
    s1 += a[k + 1] * b[k + 1];
    s2 += a[k + 2] * b[k + 2];
    s3 += a[k + 3] * b[k + 3];
  }
  for (; k < length; ++k) s0 += a[k] * b[k];
  return (s0 + s1) + (s2 + s3);
}

/// The working state of one run. Clusters are named by their smallest item index (their id);
/// a cluster of several items is represented by the sum of its standardised items, so its
/// average correlation with another cluster is the dot product of the two sums divided by the
/// product of the sizes. The distances among the first `window` live clusters (in id order) are
/// cached in a triangle indexed by slots; a slot freed by a merge goes to the next cluster.
class HierarchicalWork {
public:
  HierarchicalWork(IClusterable& data, std::size_t cacheRows, int threads)
      : length_(data.get(0).size()),
        items_(data.size()),
        sums_(data.size()),
        sizes_(data.size(), 1),
        versions_(data.size(), 0),
        slots_(data.size(), hierarchicalNoSlot),
        alive_(data.size()),
        window_(std::min(cacheRows, data.size())),
        cache_(window_ * (window_ - 1) / 2) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      items_[i] = length_ > 0 ? &data.get(i)[0] : nullptr;
      alive_[i] = i;
    }
    for (std::size_t i = 0; i < window_; ++i) slots_[i] = i;
    const auto rows = static_cast<std::int64_t>(window_);
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (std::int64_t r = 1; r < rows; ++r) {
      const auto row = static_cast<std::size_t>(r);
      for (std::size_t c = 0; c < row; ++c) cache_[triangle(row, c)] = computed(row, c);
    }
  }

  std::size_t clusterCount() const { return alive_.size(); }

  /// One queue per thread that found candidates, filled with the smallest pairs it saw.
  std::vector<HierarchicalQueue> buildQueues(int threads, std::size_t limit) const {
    const std::size_t m = alive_.size();
    const std::size_t tileRows = (m + hierarchicalTileSize - 1) / hierarchicalTileSize;
    std::vector<std::pair<std::size_t, std::size_t>> tiles;
    tiles.reserve(tileRows * (tileRows + 1) / 2);
    for (std::size_t a = 0; a < tileRows; ++a) {
      for (std::size_t b = 0; b <= a; ++b) tiles.emplace_back(a, b);
    }
    std::vector<HierarchicalQueue> queues(static_cast<std::size_t>(threads));
    const auto tileCount = static_cast<std::int64_t>(tiles.size());
#pragma omp parallel num_threads(threads)
    {
      HierarchicalQueue& queue = queues[static_cast<std::size_t>(omp_get_thread_num())];
#pragma omp for schedule(dynamic)
      for (std::int64_t t = 0; t < tileCount; ++t) {
        const auto [a, b] = tiles[static_cast<std::size_t>(t)];
        const std::size_t rowEnd = std::min(m, (a + 1) * hierarchicalTileSize);
        for (std::size_t p = a * hierarchicalTileSize; p < rowEnd; ++p) {
          const std::size_t columnEnd = std::min(p, (b + 1) * hierarchicalTileSize);
          for (std::size_t q = b * hierarchicalTileSize; q < columnEnd; ++q) {
            const std::size_t i = alive_[q];
            const std::size_t j = alive_[p];
            hierarchicalOffer(queue, candidate(i, j, distance(i, j)), limit);
          }
        }
      }
    }
    queues.erase(std::remove_if(queues.begin(), queues.end(), [](const auto& q) { return q.empty(); }),
                 queues.end());
    return queues;
  }

  /// Joins cluster j into cluster i of the pair and brings queues and cache up to date.
  void merge(const HierarchicalCandidate& pair, std::vector<HierarchicalQueue>& queues, int threads,
             std::size_t limit) {
    const std::size_t u = pair.i;
    const std::size_t v = pair.j;
    const std::size_t sizeU = sizes_[u];
    const std::size_t sizeV = sizes_[v];
    const double* vectorU = vectorOf(u);
    const double* vectorV = vectorOf(v);
    std::vector<double> merged(length_);
    for (std::size_t k = 0; k < length_; ++k) merged[k] = vectorU[k] + vectorV[k];

    const bool uCached = slots_[u] != hierarchicalNoSlot;
    const bool vCached = slots_[v] != hierarchicalNoSlot;
    const float factor = 1.0f / static_cast<float>(sizeU + sizeV);
    const std::size_t m = alive_.size();
    const auto count = static_cast<std::int64_t>(m);
    const auto queueCount = static_cast<std::int64_t>(queues.size());
    std::vector<float> updated(m);
    const bool parallel = m * (uCached ? 1 : length_ + 1) >= hierarchicalParallelWork;
    // Entries of u and v in the queues turn stale; u's new distances are offered below.
    ++versions_[u];
    ++versions_[v];

#pragma omp parallel num_threads(threads) if (parallel)
    {
#pragma omp for schedule(dynamic, 64)
      for (std::int64_t p = 0; p < count; ++p) {
        const std::size_t id = alive_[static_cast<std::size_t>(p)];
        if (id == u || id == v) continue;
        float value;
        if (uCached && slots_[id] != hierarchicalNoSlot) {
          // Average linkage update of the cached distance.
          const float e = cache_[triangle(slots_[u], slots_[id])];
          const float f = vCached ? cache_[triangle(slots_[v], slots_[id])]
                                  : computed(vectorV, sizeV, vectorOf(id), sizes_[id]);
          value = (static_cast<float>(sizeU) * e + static_cast<float>(sizeV) * f) * factor;
          cache_[triangle(slots_[u], slots_[id])] = value;
        } else {
          value = computed(merged.data(), sizeU + sizeV, vectorOf(id), sizes_[id]);
        }
        updated[static_cast<std::size_t>(p)] = value;
      }

      // Queue q receives the new distances of every queueCount-th cluster, and only those
      // below its largest entry: a refused pair is never smaller than anything it holds.
#pragma omp for schedule(static)
      for (std::int64_t q = 0; q < queueCount; ++q) {
        HierarchicalQueue& queue = queues[static_cast<std::size_t>(q)];
        if (queue.empty()) continue;
        for (auto p = static_cast<std::size_t>(q); p < m; p += static_cast<std::size_t>(queueCount)) {
          const std::size_t id = alive_[p];
          if (id == u || id == v) continue;
          const HierarchicalCandidate offered = candidate(u, id, updated[p]);
          if (offered < *std::prev(queue.end())) {
            queue.insert(offered);
            if (queue.size() > limit) queue.erase(std::prev(queue.end()));
          }
        }
      }
    }

    sums_[u] = std::move(merged);
    sizes_[u] = sizeU + sizeV;
    sums_[v] = std::vector<double>();
    sizes_[v] = 0;
    alive_.erase(std::lower_bound(alive_.begin(), alive_.end(), v));

    if (vCached) {
      // The next cluster in id order enters the cache in the freed slot, with its distances
      // taken after the merge so that the entry against u describes the joined cluster.
      const std::size_t freed = slots_[v];
      slots_[v] = hierarchicalNoSlot;
      if (alive_.size() >= window_) {
        const std::size_t entrant = alive_[window_ - 1];
        slots_[entrant] = freed;
        const auto others = static_cast<std::int64_t>(window_ - 1);
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads) if ((window_ - 1) * (length_ + 1) >= hierarchicalParallelWork)
        for (std::int64_t p = 0; p < others; ++p) {
          const std::size_t id = alive_[static_cast<std::size_t>(p)];
          cache_[triangle(freed, slots_[id])] = computed(entrant, id);
        }
      }
    }
  }

  /// Takes the closest current pair out of the queues, dropping stale entries on the way.
  /// False when a queue runs out of current entries: a pair it refused may then be the closest,
  /// so the queues must be built again.
  bool takeClosest(std::vector<HierarchicalQueue>& queues, HierarchicalCandidate& closest) const {
    for (auto& queue : queues) {
      while (!queue.empty() && !isCurrent(*queue.begin())) queue.erase(queue.begin());
      if (queue.empty()) return false;
    }
    std::size_t best = 0;
    for (std::size_t q = 1; q < queues.size(); ++q) {
      if (*queues[q].begin() < *queues[best].begin()) best = q;
    }
    closest = *queues[best].begin();
    queues[best].erase(queues[best].begin());
    return true;
  }

private:
  HierarchicalCandidate candidate(std::size_t a, std::size_t b, float d) const {
    const std::size_t i = std::min(a, b);
    const std::size_t j = std::max(a, b);
    return {d, i, j, versions_[i], versions_[j]};
  }

  bool isCurrent(const HierarchicalCandidate& c) const {
    return versions_[c.i] == c.versionI && versions_[c.j] == c.versionJ;
  }

  static std::size_t triangle(std::size_t a, std::size_t b) {
    const std::size_t high = std::max(a, b);
    return high * (high - 1) / 2 + std::min(a, b);
  }

  const double* vectorOf(std::size_t id) const { return sums_[id].empty() ? items_[id] : sums_[id].data(); }

  float computed(const double* a, std::size_t sizeA, const double* b, std::size_t sizeB) const {
    const double mean = hierarchicalDot(a, b, length_) / (static_cast<double>(sizeA) * static_cast<double>(sizeB));
    return static_cast<float>(1.0 - mean);
  }

  float computed(std::size_t i, std::size_t j) const {
    return computed(vectorOf(i), sizes_[i], vectorOf(j), sizes_[j]);
  }

  float distance(std::size_t i, std::size_t j) const {
    if (slots_[i] != hierarchicalNoSlot && slots_[j] != hierarchicalNoSlot) return cache_[triangle(slots_[i], slots_[j])];
    return computed(i, j);
  }

  const std::size_t length_;
  std::vector<const double*> items_;
  /// Summed standardised items of clusters with more than one member (empty otherwise).
  std::vector<std::vector<double>> sums_;
  std::vector<std::size_t> sizes_;
  /// Raised by every merge a cluster takes part in.
  std::vector<std::uint32_t> versions_;
  std::vector<std::size_t> slots_;
  /// Ids of the live clusters, ascending.
  std::vector<std::size_t> alive_;
  const std::size_t window_;
  std::vector<float> cache_;
};

/// Centres the item and scales it to unit Euclidean norm; a constant item stays all zeros.
void hierarchicalStandardize(boost::numeric::ublas::vector<double>& item) {
  if (item.size() == 0) return;
  double sum = 0.0;
  for (double value : item) sum += value;
  const double mean = sum / static_cast<double>(item.size());
  double squares = 0.0;
  for (double& value : item) {
    value -= mean;
    squares += value * value;
  }
  if (squares == 0.0) {
    std::fill(item.begin(), item.end(), 0.0);
    return;
  }
  const double norm = std::sqrt(squares);
  for (double& value : item) value /= norm;
}

}  // namespace

HierarchicalClustering::HierarchicalClustering(std::size_t queueCapacity, std::size_t cacheRows, Callback* callback)
    : IHierarchicalClustering(nullptr, callback),
      queueLimit_(1),
      threadCount_(1),
      cacheRows_(std::max<std::size_t>(1, cacheRows)),
      processors_(std::max(1, omp_get_num_procs())) {
  queueLimit_ = std::max<std::size_t>(1, queueCapacity / static_cast<std::size_t>(processors_));
}

void HierarchicalClustering::run(IClusterable& data) {
  checkItems(data);
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (double value : data.get(i)) {
      if (!std::isfinite(value)) {
        throw InvalidParameterException("Hierarchical clustering needs finite values; item " + std::to_string(i) +
                                        " holds a value that is not a finite number");
      }
    }
  }

  callback_->status(0, 0, "Initializing clusters");
  // Each region names its team size, so the caller's OpenMP setting stays as it was.
  threadCount_ = static_cast<int>(std::min<std::size_t>(
      {n, static_cast<std::size_t>(processors_), static_cast<std::size_t>(std::max(1, omp_get_max_threads()))}));
  for (std::size_t i = 0; i < n; ++i) hierarchicalStandardize(data.get(i));
  if (callback_->progress(0)) return;

  callback_->status(0, 0, "Initializing distance matrix");
  HierarchicalWork work(data, cacheRows_, threadCount_);
  if (callback_->progress(0)) return;

  std::size_t steps = 0;
  while (work.clusterCount() > 1) {
    callback_->status(0, 0, "Building queues");
    if (callback_->progress(0)) return;
    std::vector<HierarchicalQueue> queues = work.buildQueues(threadCount_, queueLimit_);
    threadCount_ = std::max(1, static_cast<int>(queues.size()));

    callback_->status(0, 0, "Processing queues");
    if (callback_->progress(0)) return;
    while (work.clusterCount() > 1) {
      HierarchicalCandidate best{};
      if (!work.takeClosest(queues, best)) break;

      mergeList_.emplace_back(best.i, best.j, best.d);
      work.merge(best, queues, threadCount_, queueLimit_);
      ++steps;
      if (steps % 10 == 0) {
        callback_->status(0, 0, "Performed " + std::to_string(steps) + " of " + std::to_string(n) + " merges");
        if (callback_->progress(static_cast<double>(steps * 100 / n))) return;
      }
    }
  }
  callback_->finished();
}

}  // namespace tavri::math::clustering
