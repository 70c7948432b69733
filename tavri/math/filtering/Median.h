#pragma once

#include <cstddef>
#include <vector>

namespace tavri::math::filtering {

/// Median of the values: the middle value for an odd count, the mean of the two middle
/// values for an even count. No values at all are refused.
double median(std::vector<double> values);

/// The same over count values in place; reorders them.
double medianInPlace(double* values, std::size_t count);

}  // namespace tavri::math::filtering
