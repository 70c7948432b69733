#include "tavri/math/clustering/Kmeans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/math/metrics/l2Norm.h"

namespace tavri::math::clustering {
namespace {

/// The Euclidean distance exactly as l2Norm computes it (the same operations in the same
/// order), without the temporary difference vector of the generic norm distance.
double kmeansEuclidean(const boost::numeric::ublas::vector<double>& a, const boost::numeric::ublas::vector<double>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double difference = a[i] - b[i];
    sum += difference * difference;
  }
  return std::sqrt(sum);
}

}  // namespace

Kmeans::Kmeans(std::size_t k, std::shared_ptr<metrics::IMetric> metric, Callback* callback)
    : IPartitionalClustering(k, std::move(metric), callback) {
  TAVRI_ASSERT_NOT_NULL(metric_);
  if (k == 0) throw InvalidParameterException("The number of clusters must be at least 1");
  euclidean_ = typeid(*metric_) == typeid(metrics::l2Norm);
}

double Kmeans::distance(const boost::numeric::ublas::vector<double>& a,
                        const boost::numeric::ublas::vector<double>& b) const {
  return euclidean_ ? kmeansEuclidean(a, b) : metric_->distance(a, b);
}

void Kmeans::run(IClusterable& data) {
  checkItems(data);
  callback_->status(0, 0, "Initializing");
  labels_.assign(data.size(), 0);
  iteration_ = 0;

  callback_->status(0, 0, "Initializing centers");
  initializeCenters(data);

  callback_->status(0, 0, "Iterating");
  std::size_t changes = assign(data);
  iteration_ = 1;
  while (changes != 0 && iteration_ != maxIterations_) {
    update(data);
    changes = assign(data);
    ++iteration_;
  }
  callback_->finished();
}

void Kmeans::initializeCenters(IClusterable& data) {
  const std::size_t n = data.size();
  const boost::numeric::ublas::vector<double> zero(data.get(0).size(), 0.0);

  std::size_t seed = 0;
  double best = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = distance(data.get(i), zero);
    if (d > best) {
      best = d;
      seed = i;
    }
  }
  centers_[0] = data.get(seed);

  // -1 marks a chosen item; the others hold their summed distance to the seeds so far.
  std::vector<double> summed(n);
  const auto count = static_cast<std::int64_t>(n);
#pragma omp parallel for schedule(static)
  for (std::int64_t i = 0; i < count; ++i) {
    summed[static_cast<std::size_t>(i)] = distance(data.get(static_cast<std::size_t>(i)), centers_[0]);
  }
  summed[seed] = -1.0;

  for (std::size_t c = 1; c < k_; ++c) {
    seed = 0;
    for (std::size_t i = 1; i < n; ++i) {
      if (summed[i] > summed[seed]) seed = i;
    }
    summed[seed] = -1.0;
    centers_[c] = data.get(seed);
    labels_[seed] = c;
#pragma omp parallel for schedule(static)
    for (std::int64_t j = 0; j < count; ++j) {
      double& sum = summed[static_cast<std::size_t>(j)];
      if (sum != -1.0) sum += distance(data.get(static_cast<std::size_t>(j)), centers_[c]);
    }
  }
}

std::size_t Kmeans::assign(IClusterable& data) {
  const auto n = static_cast<std::int64_t>(data.size());
  std::size_t changes = 0;
#pragma omp parallel for schedule(static) reduction(+ : changes)
  for (std::int64_t i = 0; i < n; ++i) {
    const auto& item = data.get(static_cast<std::size_t>(i));
    std::size_t& label = labels_[static_cast<std::size_t>(i)];
    double best = distance(centers_[0], item);
    std::size_t candidate = 0;
    for (std::size_t j = 1; j < k_; ++j) {
      const double d = distance(centers_[j], item);
      // A tie keeps the current cluster; NaN never wins.
      if (best > d || (d == best && j == label)) {
        best = d;
        candidate = j;
      }
    }
    if (candidate != label) {
      ++changes;
      label = candidate;
    }
  }
  return changes;
}

void Kmeans::update(IClusterable& data) {
  const std::size_t n = data.size();
  const std::size_t length = data.get(0).size();
  std::vector<std::size_t> counts(k_, 0);
  for (std::size_t i = 0; i < n; ++i) ++counts[labels_[i]];
  std::vector<boost::numeric::ublas::vector<double>> sums(k_, boost::numeric::ublas::vector<double>(length, 0.0));
  // Threads share out the features, each summing the items in index order: the same sums for
  // any thread count.
  const auto features = static_cast<std::int64_t>(length);
  constexpr std::int64_t block = 64;
#pragma omp parallel for schedule(static)
  for (std::int64_t first = 0; first < features; first += block) {
    const auto begin = static_cast<std::size_t>(first);
    const std::size_t end = std::min(length, begin + block);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& item = data.get(i);
      auto& sum = sums[labels_[i]];
      for (std::size_t f = begin; f < end; ++f) sum[f] += item[f];
    }
  }
  for (std::size_t c = 0; c < k_; ++c) {
    // An emptied cluster keeps its centre: 0 / 0 would make it NaN and, for cluster 0,
    // pull every item into it.
    if (counts[c] > 0) centers_[c] = sums[c] / static_cast<double>(counts[c]);
  }
}

}  // namespace tavri::math::clustering
