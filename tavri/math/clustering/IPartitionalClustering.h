#pragma once

#include <cstddef>
#include <vector>

#include "tavri/math/clustering/IClustering.h"

namespace tavri::math::clustering {

/// A clustering into a fixed number k of clusters: one label in [0, k) per item and k centres.
/// A second run overwrites both.
class IPartitionalClustering : public IClustering {
public:
  IPartitionalClustering(std::size_t k, std::shared_ptr<metrics::IMetric> metric, Callback* callback);

  std::size_t getK() const { return k_; }
  const std::vector<std::size_t>& getLabels() const { return labels_; }
  const std::vector<boost::numeric::ublas::vector<double>>& getCenters() const { return centers_; }

protected:
  const std::size_t k_;
  std::vector<std::size_t> labels_;
  std::vector<boost::numeric::ublas::vector<double>> centers_;
};

}  // namespace tavri::math::clustering
