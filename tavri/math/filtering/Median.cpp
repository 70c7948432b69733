#include "tavri/math/filtering/Median.h"

#include <algorithm>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::filtering {

double median(std::vector<double> values) { return medianInPlace(values.data(), values.size()); }

double medianInPlace(double* values, std::size_t count) {
  if (count == 0) {
    throw InvalidParameterException("The median of no values is undefined");
  }
  const std::size_t upper = count / 2;
  std::nth_element(values, values + upper, values + count);
  if (count % 2 == 1) {
    return values[upper];
  }
  // nth_element leaves the smaller half in front; its largest is the lower middle value.
  const double lower = *std::max_element(values, values + upper);
  return (lower + values[upper]) / 2.0;
}

}  // namespace tavri::math::filtering
