#pragma once

#include <cstddef>
#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::tests {

/// The number of bins (columns) of group 0; std::invalid_argument "Number of bins must be the
/// same in all groups" when another group differs. Requires at least one group.
std::size_t checkedBinCount(const std::vector<boost::numeric::ublas::matrix<double>>& groups);

}  // namespace tavri::math::tests
