#pragma once

#include <optional>

namespace tavri::math {

/// A least-squares line y = slope x + intercept with its coefficient of determination.
/// What the data leave undefined stays unset, so that no division by zero reaches a display.
struct LinearFit {
  /// Unset when the x values are all equal (or there are none).
  std::optional<double> slope_;
  std::optional<double> intercept_;
  /// 1 − (residual sum of squares) ÷ (total sum of squares), the squared Pearson correlation;
  /// unset without a line or when the y values are all equal.
  std::optional<double> rSquared_;
};

}  // namespace tavri::math
