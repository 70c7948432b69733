#pragma once

#include <vector>

#include "tavri/ms/algorithms/MassAxisType.h"

namespace tavri::ms::algorithms {

/// The spacing law that reproduces the axis best, judged at the middle point (index
/// size / 2) of the sorted values; ties keep the earlier of CONSTANT, LINEAR, SQUARE. The
/// order of the values does not matter. An empty axis, or one whose values are all equal,
/// gives CONSTANT; an axis that does not start above 0 is never SQUARE. Values that are not
/// finite are refused (InvalidParameterException).
MassAxisType detectMassAxisType(std::vector<double> axis);

}  // namespace tavri::ms::algorithms
