#pragma once

#include <cstddef>

#include "tavri/math/clustering/IHierarchicalClustering.h"

namespace tavri::math::clustering {

/// Exact average-linkage agglomerative clustering under the correlation distance (one minus
/// the Pearson correlation), for tens of thousands of items: distances are 32-bit floats, only
/// the distances among the first cacheRows clusters are kept, and the closest pair is found
/// through bounded candidate queues, one per thread. It uses no metric.
///
/// run standardises every item in place (centred, unit Euclidean norm): the caller's data
/// changes. A constant item stays all zeros and is at distance 1 from everything. Among equal
/// distances the pair with the smallest cluster ids merges first, so the result does not depend
/// on the thread count, the queue capacity or the cache size (up to float rounding). The
/// OpenMP thread count of the caller is left as it was; the caller's limit is respected.
class HierarchicalClustering : public IHierarchicalClustering {
public:
  /// queueCapacity is shared among the processors' queues (at least one entry each);
  /// cacheRows below 1 count as 1.
  HierarchicalClustering(std::size_t queueCapacity, std::size_t cacheRows, Callback* callback);

  void run(IClusterable& data) override;

private:
  std::size_t queueLimit_;
  int threadCount_;
  std::size_t cacheRows_;
  int processors_;
};

}  // namespace tavri::math::clustering
