#pragma once

#include <cstddef>

namespace tavri::platform {

/// Copies rows x columns floats of source (sourceStride floats from row to row) into target
/// transposed: target[c * targetStride + r] = source[r * sourceStride + c]. Four by four values go
/// through the vector registers at a time where the processor has them; the values are copied
/// unchanged, NaN payloads too.
void transposeFloats(const float* source, std::size_t sourceStride, std::size_t rows, std::size_t columns, float* target,
                     std::size_t targetStride);

}  // namespace tavri::platform
