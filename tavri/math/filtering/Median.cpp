#include "tavri/math/filtering/Median.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tavri/InvalidParameterException.h"
#include "tavri/platform/BandCounts.h"

namespace tavri::math::filtering {

namespace {

// Below this count the selection among all values is as cheap as narrowing them first.
constexpr std::size_t kNarrowedFrom = 512;
// Longer inputs narrow through a buffer of their own rather than one kept by the thread.
constexpr std::size_t kKeptBufferLimit = std::size_t{1} << 17;

void medianRefuseEmpty(std::size_t count) {
  if (count == 0) {
    throw InvalidParameterException("The median of no values is undefined");
  }
}

// The median by selecting among all values, reordering them.
double medianSelectAll(double* values, std::size_t count) {
  const std::size_t upper = count / 2;
  std::nth_element(values, values + upper, values + count);
  if (count % 2 == 1) {
    return values[upper];
  }
  // nth_element leaves the smaller half in front; its largest is the lower middle value.
  const double lower = *std::max_element(values, values + upper);
  return (lower + values[upper]) / 2.0;
}

// The values of ranks lower and upper (upper = lower or lower + 1) of source's count values,
// found by narrowing them to those between two pivots taken from a sample, in rounds, and
// selecting among the few left. The first round reads source and writes the candidates to
// buffer (count + 1032 values); later rounds narrow the buffer in place. Returns false where
// source holds a NaN, or the result is zero and -0.0 is among the values: the caller then
// selects among all values in their own order, as the median always did.
// Order statistics of the other values are the same doubles whichever way they are found.
bool medianNarrowed(const double* source, std::size_t count, std::size_t lower, std::size_t upper, double* buffer,
                    double& lowerValue, double& upperValue) {
  double* sample = buffer + count;
  const std::size_t wantedLower = lower;
  const std::size_t wantedUpper = upper;
  const double* from = source;
  std::size_t n = count;
  std::uint32_t seed = 0x9E3779B9U;
  bool negativeZeros = false;
  while (n >= kNarrowedFrom) {
    // A sample of about n^(2/3) / 2 values, one from each of as many equal strides.
    const auto wanted = static_cast<std::size_t>(0.5 * std::cbrt(static_cast<double>(n) * static_cast<double>(n)));
    const std::size_t size = std::min<std::size_t>(std::max<std::size_t>(wanted, 64), 1024);
    const std::size_t stride = n / size;
    bool nan = false;
    for (std::size_t j = 0; j < size; ++j) {
      seed = seed * 1664525U + 1013904223U;
      sample[j] = from[j * stride + (seed >> 8) % stride];
      nan |= std::isnan(sample[j]);
    }
    if (nan) return false;
    // Pivots about 2.5 standard deviations of a sampled rank outside the wanted ranks.
    const double scale = static_cast<double>(size) / static_cast<double>(n);
    const double spread = 1.25 * std::sqrt(static_cast<double>(size));
    const double first = std::floor(static_cast<double>(lower) * scale - spread);
    const double last = std::ceil(static_cast<double>(upper) * scale + spread);
    const std::size_t low = first <= 0.0 ? 0 : static_cast<std::size_t>(first);
    const std::size_t high = std::min(static_cast<std::size_t>(std::max(last, 0.0)), size - 1);
    std::nth_element(sample, sample + low, sample + size);
    const double lowPivot = sample[low];
    std::nth_element(sample + low, sample + high, sample + size);
    const double highPivot = sample[high];

    const platform::BandCounts round = platform::keepBand(from, n, lowPivot, highPivot, buffer);
    const std::size_t below = round.below;
    const std::size_t kept = round.kept;
    if (from == source) {
      if (below + kept + round.above != n) return false;
      negativeZeros = round.negativeZeros != 0;
    }
    if (below > lower || below + kept <= upper) {
      // The wanted ranks fell outside the pivots (rare): select among all values.
      std::copy(source, source + count, buffer);
      from = buffer;
      n = count;
      lower = wantedLower;
      upper = wantedUpper;
      break;
    }
    lower -= below;
    upper -= below;
    if (lowPivot == highPivot) {
      // Every value kept is the pivot.
      if (negativeZeros && lowPivot == 0.0) return false;
      lowerValue = upperValue = lowPivot;
      return true;
    }
    const bool stuck = kept * 8 > n * 7;
    from = buffer;
    n = kept;
    if (stuck) break;
  }
  std::nth_element(buffer, buffer + upper, buffer + n);
  upperValue = buffer[upper];
  lowerValue = lower == upper ? upperValue : *std::max_element(buffer, buffer + upper);
  return !(negativeZeros && (lowerValue == 0.0 || upperValue == 0.0));
}

// The median of count (at least kNarrowedFrom) values left as they are; false as
// medianNarrowed.
bool medianNarrowedOf(const double* values, std::size_t count, double& median) {
  thread_local std::vector<double> kept;
  std::vector<double> own;
  std::vector<double>& buffer = count <= kKeptBufferLimit ? kept : own;
  if (buffer.size() < count + 1032) buffer.resize(count + 1032);
  const std::size_t upper = count / 2;
  const std::size_t lower = count % 2 == 1 ? upper : upper - 1;
  double lowerValue = 0.0;
  double upperValue = 0.0;
  if (!medianNarrowed(values, count, lower, upper, buffer.data(), lowerValue, upperValue)) return false;
  median = count % 2 == 1 ? upperValue : (lowerValue + upperValue) / 2.0;
  return true;
}

}  // namespace

double median(std::vector<double> values) { return medianInPlace(values.data(), values.size()); }

double median(const double* values, std::size_t count) {
  medianRefuseEmpty(count);
  double result = 0.0;
  if (count >= kNarrowedFrom && medianNarrowedOf(values, count, result)) return result;
  std::vector<double> copy(values, values + count);
  return medianSelectAll(copy.data(), count);
}

double medianInPlace(double* values, std::size_t count) {
  medianRefuseEmpty(count);
  double result = 0.0;
  if (count >= kNarrowedFrom && medianNarrowedOf(values, count, result)) return result;
  return medianSelectAll(values, count);
}

}  // namespace tavri::math::filtering
