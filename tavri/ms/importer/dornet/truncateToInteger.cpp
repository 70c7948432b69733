/*
 * Converts doubles to integers with a defined result for every input, testing the range before
 * each cast because C++ leaves an out-of-range cast undefined.
 */
#include "tavri/ms/importer/dornet/truncateToInteger.h"

#include <cmath>
#include <limits>

namespace tavri::ms::importer::dornet {

std::int32_t truncateToInt32(double value) {
  const double truncated = std::trunc(value);
  // The negated form also catches NaN, for which both comparisons are false.
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(truncated);
}

std::uint64_t truncateToUint64(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  constexpr double kTwoTo64 = 18446744073709551616.0;
  const double truncated = std::trunc(value);
  // -0.5 truncates to negative zero and passes here as 0; -1.0 goes on to the next test and
  // becomes 2^64 - 1.
  if (truncated >= 0.0 && truncated < kTwoTo64) return static_cast<std::uint64_t>(truncated);
  if (truncated < 0.0 && truncated >= -kTwoTo63) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated));
  }
  return std::uint64_t(1) << 63;
}

}  // namespace tavri::ms::importer::dornet
