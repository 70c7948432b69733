#include "tavri/math/clustering/Kmeans.h"

#include <cblas.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/math/BlasIndex.h"
#include "tavri/math/SingleThreadedBlas.h"
#include "tavri/math/metrics/l2Norm.h"

namespace tavri::math::clustering {
namespace {

using KmeansVector = boost::numeric::ublas::vector<double>;

/// The Euclidean distance exactly as l2Norm computes it (the same operations in the same
/// order), without the temporary difference vector of the generic norm distance.
double kmeansEuclidean(const KmeansVector& a, const KmeansVector& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double difference = a[i] - b[i];
    sum += difference * difference;
  }
  return std::sqrt(sum);
}

/// Threads for a pass over n items of `length` values: one below 2 MiB of items, where waking
/// the others costs more than the pass itself (a bisecting clustering runs thousands of small
/// k-means), at most four above: the passes are bound by the memory's speed, and on a machine
/// whose cores are busy with other work every further thread makes the pass's end wait for a
/// descheduled one (10^5 x 500 on 15 cores at a load of 60: 0.4 s on four threads, 1 s on
/// eight, 1.5 s on fifteen). The results are the same for any count.
int kmeansThreads(std::size_t n, std::size_t length) {
  constexpr int kKmeansMostThreads = 4;
  if (n * std::max<std::size_t>(length, 1) < (std::size_t{1} << 18)) return 1;
  return std::min(omp_get_max_threads(), kKmeansMostThreads);
}

/// sum += item, element by element. BLAS's y = 1 · x + y rounds each sum exactly as x + y does
/// (the product by one is exact, with or without a fused multiply-add) and runs vectorised.
void kmeansAddTo(const double* item, double* sum, std::size_t count) {
  if (count > 0) cblas_daxpy(toBlasIndex(count), 1.0, item, 1, sum, 1);
}

/// The centre nearest to an item among k, distanceTo(j) giving its distance to centre j: a tie
/// keeps the current label; NaN never wins.
template <typename Distance>
std::size_t kmeansNearest(std::size_t k, std::size_t label, Distance distanceTo) {
  double best = distanceTo(0);
  std::size_t candidate = 0;
  for (std::size_t j = 1; j < k; ++j) {
    const double d = distanceTo(j);
    if (best > d || (d == best && j == label)) {
      best = d;
      candidate = j;
    }
  }
  return candidate;
}

/// The first seed: the first item of the largest distance from zero; NaN never wins.
std::size_t kmeansFarthestFromZero(const std::vector<double>& fromZero) {
  std::size_t seed = 0;
  double best = -1.0;
  for (std::size_t i = 0; i < fromZero.size(); ++i) {
    if (fromZero[i] > best) {
      best = fromZero[i];
      seed = i;
    }
  }
  return seed;
}

/// Largest table of seed products kept for the first assignment when the items are smaller.
constexpr std::size_t kKmeansSeedProductsBytes = std::size_t{64} << 20;

/// Items per block of the distance product: blocks of a few hundred KiB stay in the cache
/// between the product and the centre sums.
std::size_t kmeansBlockItems(std::size_t length) {
  return std::clamp<std::size_t>((std::size_t{1} << 16) / std::max<std::size_t>(length, 1), 16, 256);
}

/// Largest difference between ‖x‖² − 2 x·c + ‖c‖² (any summation order of the product) and
/// the squared distance summed term by term, for ‖x‖² + ‖c‖² at most `scale`: both stay
/// within (length + 3) rounding errors of the scale, and this allows for twice that.
double kmeansExpansionMargin(double scale, std::size_t length) {
  const double terms = 4.0 * static_cast<double>(length) + 16.0;
  return terms * std::numeric_limits<double>::epsilon() * scale + terms * std::numeric_limits<double>::min();
}

/// Beyond this the expansion or the exact sums could overflow: such items take the exact road.
constexpr double kKmeansLargestScale = 1e300;

/// Calls visit(i, x · y, item i's values) for every item x, y being pointOf(i, x) (`length`
/// values), in parallel on `threads` threads; the products are BLAS's (any summation order).
template <typename Point, typename Visit>
void kmeansForEachProduct(IClusterable& data, Point pointOf, std::size_t length, int threads, Visit visit) {
  const auto n = static_cast<std::int64_t>(data.size());
  const auto count = toBlasIndex(length);
#pragma omp parallel for schedule(static) num_threads(threads)
  for (std::int64_t i = 0; i < n; ++i) {
    const auto item = static_cast<std::size_t>(i);
    const double* values = data.get(item).data().begin();
    visit(item, cblas_ddot(count, values, 1, pointOf(item, values), 1), values);
  }
}

/// The same with one point for every item.
template <typename Visit>
void kmeansForEachProduct(IClusterable& data, const KmeansVector& point, int threads, Visit visit) {
  const double* const p = point.data().begin();
  kmeansForEachProduct(data, [p](std::size_t, const double*) { return p; }, point.size(), threads, visit);
}

/// The nearest of k centres from ‖x‖² − 2 x·c + ‖c‖² (`products` holding x·c), when every other
/// centre is farther by more than both sums can be off; k when that is not clear, or the values
/// are too large or not finite, and the distances must be taken term by term.
std::size_t kmeansClearNearest(double itemNorm, const double* products, const std::vector<double>& centreNorms,
                               double largestCentreNorm, std::size_t length) {
  const double scale = itemNorm + largestCentreNorm;
  const std::size_t k = centreNorms.size();
  if (!(scale < kKmeansLargestScale)) return k;
  std::size_t best = 0;
  double bestValue = itemNorm - 2.0 * products[0] + centreNorms[0];
  double secondValue = std::numeric_limits<double>::infinity();
  for (std::size_t c = 1; c < k; ++c) {
    const double value = itemNorm - 2.0 * products[c] + centreNorms[c];
    if (value < bestValue) {
      secondValue = bestValue;
      bestValue = value;
      best = c;
    } else if (value < secondValue) {
      secondValue = value;
    }
  }
  return secondValue > bestValue + 2.0 * kmeansExpansionMargin(scale, length) ? best : k;
}

/// The squared norm of every centre, summed term by term; the largest of them is NaN when one
/// is, which sends every item the exact way.
double kmeansCentreNorms(const std::vector<KmeansVector>& centres, std::vector<double>& norms) {
  norms.assign(centres.size(), 0.0);
  double largest = 0.0;
  for (std::size_t c = 0; c < centres.size(); ++c) {
    double norm = 0.0;
    for (const double value : centres[c]) norm += value * value;
    norms[c] = norm;
    largest = norm > largest || std::isnan(norm) ? norm : largest;
  }
  return largest;
}

/// How far sqrt(max(0, squared)) can be from the distance summed term by term, `squared` being
/// ‖x‖² − 2 x·c + ‖c‖² for ‖x‖² + ‖c‖² = scale: the squares differ by at most the expansion
/// margin m, so the roots by at most min(√m, m / √squared), and each root rounds once; twice
/// that is allowed.
double kmeansDistanceBound(double squared, double distance, double scale, std::size_t length) {
  const double margin = kmeansExpansionMargin(scale, length);
  const double roots = squared > margin ? margin / distance : std::sqrt(margin);
  return 2.0 * (roots + 2.0 * std::numeric_limits<double>::epsilon() * (distance + roots));
}

}  // namespace

Kmeans::Kmeans(std::size_t k, std::shared_ptr<metrics::IMetric> metric, Callback* callback)
    : IPartitionalClustering(k, std::move(metric), callback) {
  TAVRI_ASSERT_NOT_NULL(metric_);
  if (k == 0) throw InvalidParameterException("The number of clusters must be at least 1");
  euclidean_ = typeid(*metric_) == typeid(metrics::l2Norm);
}

double Kmeans::distance(const KmeansVector& a, const KmeansVector& b) const {
  return euclidean_ ? kmeansEuclidean(a, b) : metric_->distance(a, b);
}

void Kmeans::run(IClusterable& data) {
  checkItems(data);
  callback_->status(0, 0, "Initializing");
  labels_.assign(data.size(), 0);
  iteration_ = 0;
  sumsReady_ = false;
  // The loops below share out the items themselves; BLAS stays on each loop thread.
  const SingleThreadedBlas singleThreadedBlas;

  callback_->status(0, 0, "Initializing centers");
  initializeCenters(data);

  callback_->status(0, 0, "Iterating");
  std::size_t changes = seedProducts_.empty() ? assign(data) : assignToSeeds(data);
  iteration_ = 1;
  while (changes != 0 && iteration_ != maxIterations_) {
    update(data);
    changes = assign(data);
    ++iteration_;
  }
  itemNorms_ = {};
  sums_ = {};
  callback_->finished();
}

template <typename Visit>
void Kmeans::forEachDistance(IClusterable& data, const KmeansVector& point, Visit visit) {
  const auto count = static_cast<std::int64_t>(data.size());
  const int threads = kmeansThreads(data.size(), point.size());
#pragma omp parallel for schedule(static) num_threads(threads)
  for (std::int64_t i = 0; i < count; ++i) {
    const auto item = static_cast<std::size_t>(i);
    visit(item, distance(data.get(item), point));
  }
}

void Kmeans::initializeCenters(IClusterable& data) {
  if (euclidean_) {
    initializeEuclideanCenters(data);
    return;
  }
  const std::size_t n = data.size();
  const KmeansVector zero(data.get(0).size(), 0.0);

  std::vector<double> fromZero(n);
  forEachDistance(data, zero, [&](std::size_t i, double d) { fromZero[i] = d; });
  std::size_t seed = kmeansFarthestFromZero(fromZero);
  centers_[0] = data.get(seed);

  // -1 marks a chosen item; the others hold their summed distance to the seeds so far.
  std::vector<double>& summed = fromZero;
  forEachDistance(data, centers_[0], [&](std::size_t i, double d) { summed[i] = d; });
  summed[seed] = -1.0;

  for (std::size_t c = 1; c < k_; ++c) {
    seed = 0;
    for (std::size_t i = 1; i < n; ++i) {
      if (summed[i] > summed[seed]) seed = i;
    }
    summed[seed] = -1.0;
    centers_[c] = data.get(seed);
    labels_[seed] = c;
    // The last seed's distances would choose no further seed.
    if (c + 1 == k_) break;
    forEachDistance(data, centers_[c], [&](std::size_t j, double d) {
      if (summed[j] != -1.0) summed[j] += d;
    });
  }
}

// The seeds of initializeCenters, each pass taking the distances to the newest seed from
// ‖x‖² − 2 x·c + ‖c‖² with one dot product per item instead of term by term. Every item's
// summed distance carries a bound on how far it can be from the sum of the term-by-term
// distances; the items whose sums could be the largest have theirs taken term by term (and
// keep them so), so each seed is exactly the one the term-by-term distances choose, with the
// same rule for ties. Items too large for the expansion, or not finite, are exact throughout.
void Kmeans::initializeEuclideanCenters(IClusterable& data) {
  const std::size_t n = data.size();
  const std::size_t length = data.get(0).size();
  const int threads = kmeansThreads(n, length);
  const KmeansVector zero(length, 0.0);

  // The squared norms x · x through BLAS; the first seed from the distances to zero taken term
  // by term for the items that could be the farthest (the norms are within the expansion's
  // margin of those sums, which also keeps every other item's root strictly below), and for
  // the items too large or not finite.
  itemNorms_.resize(n);
  kmeansForEachProduct(data, [](std::size_t, const double* item) { return item; }, length, threads,
                       [&](std::size_t i, double product, const double*) { itemNorms_[i] = product; });
  double lowest = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    if (itemNorms_[i] < kKmeansLargestScale) {
      lowest = std::max(lowest, itemNorms_[i] - kmeansExpansionMargin(itemNorms_[i], length));
    }
  }
  std::size_t seed = 0;
  double best = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool near = itemNorms_[i] + kmeansExpansionMargin(itemNorms_[i], length) >= lowest;
    if (near || !(itemNorms_[i] < kKmeansLargestScale)) {
      const double fromZero = kmeansEuclidean(data.get(i), zero);
      if (fromZero > best) {
        best = fromZero;
        seed = i;
      }
    }
  }
  centers_[0] = data.get(seed);
  std::vector<double> summed(n);

  // The first assignment needs the products with the seeds again: kept, where they fit.
  seedProducts_.clear();
  if (k_ > 1 && k_ <= std::max<std::size_t>(length, kKmeansSeedProductsBytes / (sizeof(double) * n))) {
    seedProducts_.resize(n * k_);
  }
  std::vector<double> bound(n, 0.0);
  std::vector<char> exact(n, 0);
  // The sum of item i's term-by-term distances to the seeds before `seeds`, in seed order.
  const auto exactSum = [&](std::size_t i, std::size_t seeds) {
    const KmeansVector& item = data.get(i);
    double sum = kmeansEuclidean(item, centers_[0]);
    for (std::size_t c = 1; c < seeds; ++c) sum += kmeansEuclidean(item, centers_[c]);
    return sum;
  };

  std::size_t newest = seed;
  for (std::size_t c = 0; c + 1 < k_; ++c) {
    // -1 marks a chosen item; the others add their distance to seed c.
    const KmeansVector& centre = centers_[c];
    const double centreNorm = itemNorms_[newest];
    kmeansForEachProduct(data, centre, threads, [&](std::size_t i, double product, const double*) {
      if (!seedProducts_.empty()) seedProducts_[i * k_ + c] = product;
      if (c > 0 && summed[i] == -1.0) return;
      const double scale = itemNorms_[i] + centreNorm;
      if (exact[i] == 0 && !(scale < kKmeansLargestScale)) {
        exact[i] = 1;
        bound[i] = 0.0;
        if (c > 0) summed[i] = exactSum(i, c);
      }
      if (exact[i] != 0) {
        const double d = kmeansEuclidean(data.get(i), centre);
        summed[i] = c == 0 ? d : summed[i] + d;
        return;
      }
      const double squared = std::max(itemNorms_[i] - 2.0 * product + centreNorm, 0.0);
      const double d = std::sqrt(squared);
      summed[i] = c == 0 ? d : summed[i] + d;
      bound[i] += kmeansDistanceBound(squared, d, scale, length) +
                  2.0 * std::numeric_limits<double>::epsilon() * summed[i];
    });
    if (c == 0) summed[newest] = -1.0;

    // The first largest of the term-by-term sums: it is among the items whose sum could reach
    // the largest lower end of all; those take their exact sums. A NaN sum never wins, except
    // at item 0 (where the scan starts), and when every item is chosen the scan stays at 0.
    seed = 0;
    if (!std::isnan(summed[0])) {
      double lowest = -std::numeric_limits<double>::infinity();
      bool open = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (summed[i] == -1.0 || std::isnan(summed[i])) continue;
        lowest = std::max(lowest, summed[i] - bound[i]);
        open = true;
      }
      std::size_t chosen = n;
      for (std::size_t i = 0; open && i < n; ++i) {
        if (summed[i] == -1.0 || std::isnan(summed[i]) || summed[i] + bound[i] < lowest) continue;
        if (exact[i] == 0) {
          summed[i] = exactSum(i, c + 1);
          bound[i] = 0.0;
          exact[i] = 1;
        }
        if (chosen == n || summed[i] > summed[chosen]) chosen = i;
      }
      if (chosen != n) seed = chosen;
    }
    summed[seed] = -1.0;
    centers_[c + 1] = data.get(seed);
    labels_[seed] = c + 1;
    newest = seed;
  }
}

std::size_t Kmeans::nearest(const KmeansVector& item, std::size_t label) const {
  return kmeansNearest(k_, label, [&](std::size_t j) { return distance(centers_[j], item); });
}

// The first assignment after the Euclidean seeding: the seeding kept every item's products with
// all seeds but the last; one pass adds the last seed's and the labels follow as in
// assignEuclidean. On one thread the same pass sums the clusters' members, in item order as
// update would.
std::size_t Kmeans::assignToSeeds(IClusterable& data) {
  const std::size_t n = data.size();
  const std::size_t length = data.get(0).size();
  std::vector<double> centreNorms;
  const double largestCentreNorm = kmeansCentreNorms(centers_, centreNorms);
  const int threads = kmeansThreads(n, length);
  const bool summing = threads == 1;
  if (summing) {
    sums_.assign(k_ * length, 0.0);
    counts_.assign(k_, 0);
  }
  const std::vector<std::size_t> before = labels_;
  kmeansForEachProduct(data, centers_[k_ - 1], threads, [&](std::size_t i, double product, const double* item) {
    double* products = &seedProducts_[i * k_];
    products[k_ - 1] = product;
    std::size_t& label = labels_[i];
    std::size_t candidate = kmeansClearNearest(itemNorms_[i], products, centreNorms, largestCentreNorm, length);
    label = candidate == k_ ? nearest(data.get(i), label) : candidate;
    if (summing) {
      ++counts_[label];
      kmeansAddTo(item, &sums_[label * length], length);
    }
  });
  std::size_t changes = 0;
  for (std::size_t i = 0; i < n; ++i) changes += labels_[i] != before[i] ? 1 : 0;
  seedProducts_ = {};
  sumsReady_ = summing;
  return changes;
}

std::size_t Kmeans::assign(IClusterable& data) {
  if (euclidean_) return assignEuclidean(data);
  const auto n = static_cast<std::int64_t>(data.size());
  const int threads = kmeansThreads(data.size(), data.get(0).size());
  std::size_t changes = 0;
#pragma omp parallel for schedule(static) reduction(+ : changes) num_threads(threads)
  for (std::int64_t i = 0; i < n; ++i) {
    std::size_t& label = labels_[static_cast<std::size_t>(i)];
    const std::size_t candidate = nearest(data.get(static_cast<std::size_t>(i)), label);
    if (candidate != label) {
      ++changes;
      label = candidate;
    }
  }
  return changes;
}

// The squared distances come from ‖x‖² − 2 x·c + ‖c‖², the products of a block of items with
// all centres in one matrix product. That sum rounds differently from the distance summed term
// by term, so an item takes the nearest centre only when every other centre is farther by more
// than both can be off (kmeansExpansionMargin); otherwise, and for items whose values are not
// finite or too large, its distances are taken term by term (nearest). The labels are thus
// exactly those of the term-by-term distances. On one thread the pass also sums the clusters'
// members while each block is still in the cache, in item order as update would.
std::size_t Kmeans::assignEuclidean(IClusterable& data) {
  const std::size_t n = data.size();
  const std::size_t length = data.get(0).size();
  std::vector<double> centres(k_ * length);
  for (std::size_t c = 0; c < k_; ++c) {
    std::copy(centers_[c].begin(), centers_[c].end(), centres.begin() + static_cast<std::ptrdiff_t>(c * length));
  }
  std::vector<double> centreNorms;
  const double largestCentreNorm = kmeansCentreNorms(centers_, centreNorms);

  const int threads = kmeansThreads(n, length);
  const bool summing = threads == 1;
  if (summing) {
    sums_.assign(k_ * length, 0.0);
    counts_.assign(k_, 0);
  }
  const std::size_t blockItems = kmeansBlockItems(length);
  const auto blocks = static_cast<std::int64_t>((n + blockItems - 1) / blockItems);
  std::size_t changes = 0;
#pragma omp parallel reduction(+ : changes) num_threads(threads)
  {
    std::vector<double> packed(blockItems * length);
    std::vector<double> products(blockItems * k_);
#pragma omp for schedule(static)
    for (std::int64_t block = 0; block < blocks; ++block) {
      const std::size_t first = static_cast<std::size_t>(block) * blockItems;
      const std::size_t count = std::min(blockItems, n - first);
      for (std::size_t r = 0; r < count; ++r) {
        const KmeansVector& item = data.get(first + r);
        std::copy(item.begin(), item.end(), packed.begin() + static_cast<std::ptrdiff_t>(r * length));
      }
      cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, toBlasIndex(count), toBlasIndex(k_), toBlasIndex(length),
                  1.0, packed.data(), leadingDimension(length), centres.data(), leadingDimension(length), 0.0,
                  products.data(), leadingDimension(k_));
      for (std::size_t r = 0; r < count; ++r) {
        const std::size_t i = first + r;
        std::size_t& label = labels_[i];
        std::size_t candidate =
            kmeansClearNearest(itemNorms_[i], &products[r * k_], centreNorms, largestCentreNorm, length);
        if (candidate == k_) candidate = nearest(data.get(i), label);
        if (candidate != label) {
          ++changes;
          label = candidate;
        }
      }
      if (summing) {
        for (std::size_t r = 0; r < count; ++r) {
          const std::size_t label = labels_[first + r];
          ++counts_[label];
          kmeansAddTo(&packed[r * length], &sums_[label * length], length);
        }
      }
    }
  }
  sumsReady_ = summing;
  return changes;
}

void Kmeans::sumClusters(IClusterable& data) {
  const std::size_t n = data.size();
  const std::size_t length = data.get(0).size();
  counts_.assign(k_, 0);
  for (std::size_t i = 0; i < n; ++i) ++counts_[labels_[i]];
  sums_.assign(k_ * length, 0.0);
  // Each thread sums one range of features over all items in item order: the same sums for any
  // thread count, and every item is read once in all.
  constexpr std::size_t kShortestRange = 8;
  const auto ranges = static_cast<std::int64_t>(std::max<std::size_t>(
      1, std::min<std::size_t>(static_cast<std::size_t>(kmeansThreads(n, length)), length / kShortestRange)));
#pragma omp parallel for schedule(static, 1) num_threads(static_cast<int>(ranges))
  for (std::int64_t range = 0; range < ranges; ++range) {
    const std::size_t begin = length * static_cast<std::size_t>(range) / static_cast<std::size_t>(ranges);
    const std::size_t end = length * static_cast<std::size_t>(range + 1) / static_cast<std::size_t>(ranges);
    for (std::size_t i = 0; i < n; ++i) {
      kmeansAddTo(data.get(i).data().begin() + begin, &sums_[labels_[i] * length + begin], end - begin);
    }
  }
}

void Kmeans::update(IClusterable& data) {
  if (!sumsReady_) sumClusters(data);
  sumsReady_ = false;
  const std::size_t length = data.get(0).size();
  for (std::size_t c = 0; c < k_; ++c) {
    // An emptied cluster keeps its centre: 0 / 0 would make it NaN and, for cluster 0,
    // pull every item into it.
    if (counts_[c] == 0) continue;
    const double count = static_cast<double>(counts_[c]);
    KmeansVector& centre = centers_[c];
    centre.resize(length, false);
    for (std::size_t f = 0; f < length; ++f) centre[f] = sums_[c * length + f] / count;
  }
}

}  // namespace tavri::math::clustering
