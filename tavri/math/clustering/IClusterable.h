#pragma once

#include <cstddef>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::clustering {

/// The items to cluster, each a dense vector. get hands out references to the caller's own
/// storage: an algorithm that writes through it changes the caller's data. Implementations
/// must allow concurrent calls of size and get.
class IClusterable {
public:
  virtual ~IClusterable() = default;
  virtual std::size_t size() const = 0;
  virtual boost::numeric::ublas::vector<double>& get(std::size_t i) = 0;
};

}  // namespace tavri::math::clustering
