/*
 * Reduces paired samples to two means and three second moments; the means must be complete before
 * the second loop can sum the products of deviations.
 */
#include "tavri/math/SampleCovariance.h"

#include <cstddef>

#include "tavri/InvalidParameterException.h"

namespace tavri::math {

SampleCovariance SampleCovariance::of(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) throw InvalidParameterException("The vectors must have the same size");
  if (x.size() < 2) throw InvalidParameterException("The vectors must have at least 2 entries");
  const double n = static_cast<double>(x.size());
  SampleCovariance result;
  for (std::size_t i = 0; i < x.size(); ++i) {
    result.meanX_ += x[i];
    result.meanY_ += y[i];
  }
  result.meanX_ /= n;
  result.meanY_ /= n;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - result.meanX_;
    const double dy = y[i] - result.meanY_;
    result.xx_ += dx * dx;
    result.xy_ += dx * dy;
    result.yy_ += dy * dy;
  }
  // n − 1 is at least 1 after the size check. For x = {1, 2, 3} the squared deviations sum to 2,
  // and 2 / 2 gives 1.
  result.xx_ /= n - 1;
  result.xy_ /= n - 1;
  result.yy_ /= n - 1;
  return result;
}

}  // namespace tavri::math
