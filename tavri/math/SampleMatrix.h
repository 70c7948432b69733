#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math {

/// Data of the numerical methods: one column per sample (a spectrum reduced to its features),
/// one row per feature (an m/z bin or interval), column-major as BLAS and LAPACK expect.
using SampleMatrix = boost::numeric::ublas::matrix<double, boost::numeric::ublas::column_major>;

}  // namespace tavri::math
