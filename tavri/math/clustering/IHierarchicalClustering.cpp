/*
 * Hands the metric and the callback to IClustering; the merge list starts out empty.
 */
#include "tavri/math/clustering/IHierarchicalClustering.h"

namespace tavri::math::clustering {

IHierarchicalClustering::IHierarchicalClustering(std::shared_ptr<metrics::IMetric> metric, Callback* callback)
    : IClustering(std::move(metric), callback) {}

}  // namespace tavri::math::clustering
