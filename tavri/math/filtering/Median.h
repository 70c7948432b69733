#pragma once

#include <cstddef>
#include <vector>

namespace tavri::math::filtering {

/// Median of the values: the middle value for an odd count, the mean of the two middle
/// values for an even count. No values at all are refused.
double median(std::vector<double> values);

/// The same over count values, left as they are. Long inputs are narrowed to the few values
/// around the middle before any selection, in a buffer the thread keeps.
double median(const double* values, std::size_t count);

/// The same over count values in place; may reorder them.
double medianInPlace(double* values, std::size_t count);

}  // namespace tavri::math::filtering
