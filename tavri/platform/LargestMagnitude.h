#pragma once

#include <cstddef>

namespace tavri::platform {

/// The first of the count (at least one) values of the largest magnitude, as a walk in order
/// that takes a value only where its magnitude is strictly larger finds it: the first value
/// when it is NaN, and a later NaN never. Four values at a time where the processor can.
float largestMagnitude(const float* values, std::size_t count);

}  // namespace tavri::platform
