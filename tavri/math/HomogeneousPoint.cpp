/*
 * Sets the fourth coordinate to 1, so the translation of a 4 × 4 transform applies.
 */
#include "tavri/math/HomogeneousPoint.h"

#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math {

HomogeneousPoint homogeneousPoint(double x, double y, double z) {
  HomogeneousPoint point(4);
  point(0) = x;
  point(1) = y;
  point(2) = z;
  point(3) = 1.0;
  return point;
}

}  // namespace tavri::math
