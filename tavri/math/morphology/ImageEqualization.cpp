/*
 * Two independent in-place steps on a flat list of values: one pulls outliers in to a pair of
 * quantiles, the other spreads values by their cumulative histogram. Clipping first keeps a few
 * extremes from stretching the bins.
 */
#include "tavri/math/morphology/ImageEqualization.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::morphology {

namespace {

// Needs at least one value, since size() - 1 would wrap. Ten values and fraction 0.25 give
// ceil(1.5) = 2, the third smallest. The vector is only reordered, so the caller can reuse it for
// another fraction.
double imageEqualizationQuantile(std::vector<double>& sorted, double fraction) {
  const double position = std::ceil(static_cast<double>(sorted.size()) * fraction - 1.0);
  const auto last = static_cast<double>(sorted.size() - 1);
  const auto index = static_cast<std::size_t>(std::clamp(position, 0.0, last));
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
  return sorted[index];
}

}  // namespace

void clipToQuantiles(std::vector<double>& values, double lowerFraction, double upperFraction) {
  if (values.empty()) {
    return;
  }
  std::vector<double> sorted = values;
  const double upper = imageEqualizationQuantile(sorted, upperFraction);
  const double lower = imageEqualizationQuantile(sorted, lowerFraction);
  for (double& value : values) {
    if (value < lower) {
      value = lower;
    } else if (value > upper) {
      value = upper;
    }
  }
}

void equalizeHistogram(std::vector<double>& values, std::size_t bins, double outputMin, double outputMax) {
  if (bins < 2) {
    throw InvalidParameterException("Histogram equalisation needs at least 2 bins, got " + std::to_string(bins));
  }
  if (values.empty()) {
    return;
  }
  const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
  const double min = *minIt;
  double max = *maxIt;
  // Equal values would give a bin width of 0 and a division by it.
  if (min == max) {
    max += 1.0;
  }
  if (outputMin == outputMax) {
    outputMin = min;
    outputMax = max;
  }
  // Dividing by bins - 1 leaves the last bin to the maximum, up to rounding: for 0 to 10 in 6 bins
  // the width is 2, so 9 falls in bin 4 and 10 in bin 5.
  const double width = (max - min) / static_cast<double>(bins - 1);
  const auto lastBin = static_cast<double>(bins - 1);
  auto binOf = [&](double value) {
    const double bin = std::floor((value - min) / width);
    // Clamped so that rounding or values that are not numbers stay inside the histogram.
    return static_cast<std::size_t>(bin >= 0.0 ? std::min(bin, lastBin) : 0.0);
  };
  std::vector<std::size_t> cumulative(bins, 0);
  for (const double value : values) {
    ++cumulative[binOf(value)];
  }
  for (std::size_t k = 1; k < bins; ++k) {
    cumulative[k] += cumulative[k - 1];
  }
  // With values 0, 4 and 10 in 6 bins the total is 3 - 1 = 2, and 4 maps to (2 - 1) / 2, halfway
  // up the output range.
  const auto total = static_cast<double>(cumulative[bins - 1] - cumulative[0]);
  for (double& value : values) {
    value = outputMin +
            (outputMax - outputMin) * static_cast<double>(cumulative[binOf(value)] - cumulative[0]) / total;
  }
}

}  // namespace tavri::math::morphology
