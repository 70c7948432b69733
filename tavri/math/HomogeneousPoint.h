#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

namespace tavri::math {

/// A point (x, y, z, w) for 4 × 4 homogeneous transforms; a direction has w = 0.
using HomogeneousPoint = boost::numeric::ublas::bounded_vector<double, 4>;

/// (x, y, z, 1).
HomogeneousPoint homogeneousPoint(double x, double y, double z);

}  // namespace tavri::math
