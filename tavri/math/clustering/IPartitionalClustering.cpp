/*
 * Sets up what a k-cluster run fills in: k empty centre vectors exist from construction on, while
 * the labels start empty.
 */
#include "tavri/math/clustering/IPartitionalClustering.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::clustering {

IPartitionalClustering::IPartitionalClustering(std::size_t k, std::shared_ptr<metrics::IMetric> metric,
                                               Callback* callback)
    : IClustering(std::move(metric), callback), k_(k), centers_(k) {}

}  // namespace tavri::math::clustering
