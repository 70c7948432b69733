#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::ms {

/// A matrix of an analysis or a model as the storage takes and gives it: doubles, row-major,
/// with the caller's row and column counts.
using StorageMatrix = boost::numeric::ublas::matrix<double, boost::numeric::ublas::row_major>;

}  // namespace tavri::ms
