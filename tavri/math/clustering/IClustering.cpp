/*
 * Holds what the clustering algorithms share: the metric, a callback pointer that is never left
 * null, and the check of the input items.
 */
#include "tavri/math/clustering/IClustering.h"

#include <string>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"

namespace tavri::math::clustering {
namespace {

// Stands in for a null callback, so that algorithms can report without testing the pointer.
NoCallback iClusteringSilentCallback;

}  // namespace

IClustering::IClustering(std::shared_ptr<metrics::IMetric> metric, Callback* callback)
    : metric_(std::move(metric)), callback_(callback ? callback : &iClusteringSilentCallback) {}

void IClustering::setCallback(Callback* callback) {
  callback_ = callback ? callback : &iClusteringSilentCallback;
}

void IClustering::checkItems(IClusterable& data) {
  const std::size_t n = data.size();
  // This must come first, because item 0 supplies the reference length below. Items that all have
  // length zero pass.
  if (n == 0) throw InvalidParameterException("Clustering needs at least one item");
  const std::size_t length = data.get(0).size();
  for (std::size_t i = 1; i < n; ++i) {
    if (data.get(i).size() != length) {
      throw InvalidParameterException("Clustering needs items of equal length; item " + std::to_string(i) +
                                      " has " + std::to_string(data.get(i).size()) + " values instead of " +
                                      std::to_string(length));
    }
  }
}

}  // namespace tavri::math::clustering
