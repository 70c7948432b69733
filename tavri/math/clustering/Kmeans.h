#pragma once

#include <vector>

#include "tavri/math/clustering/IPartitionalClustering.h"

namespace tavri::math::clustering {

/// Lloyd's k-means under any metric with a deterministic seeding: the first seed is the item
/// farthest from the zero vector, each further one the unchosen item with the largest sum of
/// distances to the seeds so far. Among equally near centres an item keeps its current
/// cluster; a cluster that loses all its items keeps its previous centre.
class Kmeans : public IPartitionalClustering {
public:
  Kmeans(std::size_t k, std::shared_ptr<metrics::IMetric> metric, Callback* callback);

  /// Limit on the assignment passes of a run; 0 (the default) means no limit.
  void setMaxIterations(std::size_t maxIterations) { maxIterations_ = maxIterations; }
  std::size_t getMaxIterations() const { return maxIterations_; }
  /// Assignment passes done by the last run.
  std::size_t getIteration() const { return iteration_; }

  void run(IClusterable& data) override;

private:
  double distance(const boost::numeric::ublas::vector<double>& a, const boost::numeric::ublas::vector<double>& b) const;
  void initializeCenters(IClusterable& data);
  /// The same seeds for the Euclidean norm, each pass through one BLAS dot product per item.
  void initializeEuclideanCenters(IClusterable& data);
  /// Calls visit(i, distance(item i, point)) for every item, in parallel, under the metric.
  template <typename Visit>
  void forEachDistance(IClusterable& data, const boost::numeric::ublas::vector<double>& point, Visit visit);
  /// Moves every item to its nearest centre; returns how many items changed cluster.
  std::size_t assign(IClusterable& data);
  /// The first Euclidean assignment, from the products the seeding kept.
  std::size_t assignToSeeds(IClusterable& data);
  /// The Euclidean assignment through one matrix product per block of items.
  std::size_t assignEuclidean(IClusterable& data);
  /// The centre nearest to the item under the metric; a tie keeps the current label.
  std::size_t nearest(const boost::numeric::ublas::vector<double>& item, std::size_t label) const;
  void update(IClusterable& data);
  /// Sums and counts the members of every cluster, each sum in item order.
  void sumClusters(IClusterable& data);

  std::size_t maxIterations_ = 0;
  std::size_t iteration_ = 0;
  /// The metric is exactly the Euclidean norm: distances are taken without temporaries.
  bool euclidean_ = false;
  /// Euclidean only: the squared norm of every item, summed as the distance to zero sums it.
  std::vector<double> itemNorms_;
  /// Euclidean only, between the seeding and the first assignment: k columns per item, the
  /// products x · c with every seed but the last (the last column is the first assignment's).
  std::vector<double> seedProducts_;
  /// Per cluster the sum of its members (k rows of the items' length) and their count; ready
  /// when the last assignment pass summed them on the way.
  std::vector<double> sums_;
  std::vector<std::size_t> counts_;
  bool sumsReady_ = false;
};

}  // namespace tavri::math::clustering
