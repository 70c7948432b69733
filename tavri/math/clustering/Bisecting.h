#pragma once

#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "tavri/math/clustering/ClusterTreeNode.h"
#include "tavri/math/clustering/IHierarchicalClustering.h"
#include "tavri/math/clustering/IPartitionalClustering.h"

namespace tavri::math::clustering {

/// Divisive clustering: splits the data in two with the splitter (a two-cluster partitional
/// clustering), splits each half again, breadth first, down to single items, and then turns
/// the tree into a merge list, bottom-up and by height among the nodes ready to merge. The
/// height of a split is the metric's distance between the splitter's two centres.
class Bisecting : public IHierarchicalClustering {
public:
  Bisecting(std::shared_ptr<IPartitionalClustering> splitter, std::shared_ptr<metrics::IMetric> metric,
            Callback* callback);

  void run(IClusterable& data) override;

private:
  void split(IClusterable& data, ClusterTreeNode& node, const std::vector<std::size_t>& members);
  /// Gives every inner node the smallest item index below it.
  static void computeIndices(ClusterTreeNode& root);
  /// False when cancelled before the list was complete.
  bool buildMergeList(ClusterTreeNode& root);

  std::shared_ptr<IPartitionalClustering> splitter_;
  std::queue<std::pair<ClusterTreeNode*, std::vector<std::size_t>>> workQueue_;
};

}  // namespace tavri::math::clustering
