#pragma once

#include <cstddef>

namespace tavri::platform {

/// Whether none of the n values is an infinity or NaN. One pass without an early exit, looking
/// at the bits with integer operations that take several values at once.
bool allFinite(const float* values, std::size_t n);
bool allFinite(const double* values, std::size_t n);

}  // namespace tavri::platform
