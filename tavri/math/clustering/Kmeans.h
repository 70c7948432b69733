#pragma once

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
  /// Moves every item to its nearest centre; returns how many items changed cluster.
  std::size_t assign(IClusterable& data);
  void update(IClusterable& data);

  std::size_t maxIterations_ = 0;
  std::size_t iteration_ = 0;
  /// The metric is exactly the Euclidean norm: distances are taken without temporaries.
  bool euclidean_ = false;
};

}  // namespace tavri::math::clustering
