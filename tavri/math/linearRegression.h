#pragma once

#include <vector>

#include "tavri/math/LinearFit.h"

namespace tavri::math {

/// Ordinary least squares of y on x. Values that are all equal are detected as such (not by a
/// sum of squares that rounding keeps away from 0). Throws InvalidParameterException "The
/// vectors must have the same size" when the lengths differ.
LinearFit linearRegression(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace tavri::math
