/*
 * Fits a line through the means of x and y, then measures how much of the spread of y it explains.
 * For x = 0, 1, 2 and y = 1, 2, 6 the slope is 5 / 2 = 2.5, the intercept 0.5 and R squared 1 -
 * 1.5 / 14, about 0.89.
 */
#include "tavri/math/linearRegression.h"

#include <algorithm>
#include <cstddef>

#include "tavri/InvalidParameterException.h"

namespace tavri::math {

namespace {

bool linearRegressionAllEqual(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [&](double v) { return v == values.front(); });
}

double linearRegressionMean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

}  // namespace

LinearFit linearRegression(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) throw InvalidParameterException("The vectors must have the same size");
  LinearFit fit;
  // Without points the means would divide by 0, and with equal x so would the slope; the fit then
  // stays as constructed.
  if (x.empty() || linearRegressionAllEqual(x)) return fit;
  const double mx = linearRegressionMean(x);
  const double my = linearRegressionMean(y);
  double sxy = 0.0;
  double sxx = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
  }
  const double slope = sxy / sxx;
  const double intercept = my - slope * mx;
  fit.slope_ = slope;
  fit.intercept_ = intercept;
  // Equal y leave no spread to explain, so rSquared_ keeps its initial value while slope and
  // intercept are already set.
  if (linearRegressionAllEqual(y)) return fit;
  double rss = 0.0;
  double tss = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double residual = y[i] - (slope * x[i] + intercept);
    rss += residual * residual;
    tss += (y[i] - my) * (y[i] - my);
  }
  fit.rSquared_ = 1.0 - rss / tss;
  return fit;
}

}  // namespace tavri::math
