#pragma once

#include <cstddef>

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::morphology {

/// The number of 4-connected components (neighbours share an edge, never only a corner) of
/// the non-zero elements.
std::size_t countConnectedComponents(const boost::numeric::ublas::matrix<double>& image);

}  // namespace tavri::math::morphology
