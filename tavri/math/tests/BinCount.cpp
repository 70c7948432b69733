/*
 * Checks that the groups agree on their number of columns before a test walks them bin by bin. An
 * empty list must be turned away by the caller, because front() needs an element.
 */
#include "tavri/math/tests/BinCount.h"

#include <stdexcept>
#include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::tests {

std::size_t checkedBinCount(const std::vector<boost::numeric::ublas::matrix<double>>& groups) {
  const std::size_t bins = groups.front().size2();
  for (const auto& group : groups) {
    if (group.size2() != bins) throw std::invalid_argument("Number of bins must be the same in all groups");
  }
  return bins;
}

}  // namespace tavri::math::tests
