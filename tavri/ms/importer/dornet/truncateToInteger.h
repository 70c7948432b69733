#pragma once

#include <cstdint>

namespace tavri::ms::importer::dornet {

// Coordinates truncated toward zero as the processor's own conversions give them, so that no
// value, however far out of range, is undefined.

/// -2147483648 for a value beyond the 32-bit range or NaN.
std::int32_t truncateToInt32(double value);
/// A negative value wraps as its signed 64-bit form does; values of 2^63 and above convert as
/// unsigned; 2^63 for a value beyond both ranges or NaN.
std::uint64_t truncateToUint64(double value);

}  // namespace tavri::ms::importer::dornet
