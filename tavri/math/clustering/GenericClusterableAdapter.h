#pragma once

#include "tavri/math/clustering/IClusterable.h"

namespace tavri::math::clustering {

/// Views a container of dense vectors (a std::vector or a ublas vector of them) as the items
/// to cluster; get(i) is the container's element i itself. The container must outlive the adapter.
template <typename Container>
class GenericClusterableAdapter : public IClusterable {
public:
  explicit GenericClusterableAdapter(Container& items) : items_(items) {}

  std::size_t size() const override { return items_.size(); }
  boost::numeric::ublas::vector<double>& get(std::size_t i) override { return items_[i]; }

private:
  Container& items_;
};

}  // namespace tavri::math::clustering
