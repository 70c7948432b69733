#pragma once

#include <cstddef>

namespace tavri::platform {

/// The floats stored at bytes (any address) widened to doubles, each exactly as a conversion
/// of one value.
void widenFloats(const char* bytes, std::size_t count, double* out);

/// out[i] = 0 + (float)(fractions[i] * (double)values[i]) where that product is a normal
/// double, else 0: the same roundings as the scalar operations, four values at a time where the
/// processor can.
void keepNormalProducts(const double* fractions, const float* values, std::size_t count, float* out);

}  // namespace tavri::platform
