#pragma once

#include <cstddef>
#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector and the matrix; its users include <boost/numeric/ublas/vector.hpp> and <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::filtering {

/// The input with h = maskLength / 2 border entries on each side, filled by the border mode
/// (REPLICATE repeats the end values, MIRROR reflects with the edge value repeated, anything
/// else zeros). Output i of a mask filter reads the padded entries i .. i + maskLength - 1.
/// An empty input gets a zero border; MIRROR keeps reflecting when h exceeds the length.
boost::numeric::ublas::vector<double> padVector(const boost::numeric::ublas::vector<double>& input,
                                                std::size_t maskLength, int borderMode);

/// The same into `padded` (resized), for callers that reuse their buffer.
void padVector(const boost::numeric::ublas::vector<double>& input, std::size_t maskLength, int borderMode,
               std::vector<double>& padded);

/// The input inside a border of ceil(maskRows / 2) - 1 rows above, ceil(maskColumns / 2) - 1
/// columns to the left and the rest of maskRows - 1 (maskColumns - 1) below (to the right).
/// A mask dimension of 0 is refused.
/// REPLICATE repeats the edge rows, columns and corners, MIRROR reflects like padVector,
/// anything else zeros. An empty input gets a zero border.
boost::numeric::ublas::matrix<double> padMatrix(const boost::numeric::ublas::matrix<double>& input,
                                                std::size_t maskRows, std::size_t maskColumns,
                                                int borderMode);

}  // namespace tavri::math::filtering
