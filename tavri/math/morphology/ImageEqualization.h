#pragma once

#include <cstddef>
#include <vector>

namespace tavri::math::morphology {

/// Clamps every value, in place, to [lower quantile, upper quantile]; the quantile of
/// fraction q is the sorted value at index max(0, ceil(n * q - 1)). No values: nothing to do.
void clipToQuantiles(std::vector<double>& values, double lowerFraction, double upperFraction);

/// Replaces every value by its histogram-equalised value in [outputMin, outputMax] over `bins`
/// bins (at least 2): the share of values above the lowest bin that lie in bins up to its own.
/// Values of the lowest bin map to outputMin, of the highest occupied bin to outputMax; when
/// all values lie in one bin the results are not numbers. An output range of zero width
/// becomes the range of the values.
void equalizeHistogram(std::vector<double>& values, std::size_t bins, double outputMin, double outputMax);

}  // namespace tavri::math::morphology
