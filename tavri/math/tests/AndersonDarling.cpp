/*
 * Tests each bin of one group for normality: the bin's mean and variance fix a normal
 * distribution, the sorted values are compared with it, and the resulting statistic is turned into
 * a p-value by a piecewise formula. Bins are independent of each other, but one bin without spread
 * ends the whole call with an exception.
 */
#include "tavri/math/tests/AndersonDarling.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <boost/math/distributions/normal.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/tests/SampleStatistics.h"

namespace tavri::math::tests {
namespace {

// Each polynomial fits only its own range, so the ascending order of the checks matters. An
// adjusted statistic of 0.5 takes the third branch: exp(0.9177 - 2.1395 - 0.345) is about 0.21. At
// 7 the last exponential is already near 4e-17, and its positive square term would make it rise
// again for very large input, hence the plain 0.
double andersonDarlingPValue(double adjusted) {
  if (adjusted < 0.2) return 1.0 - std::exp(-13.436 + 101.14 * adjusted - 223.73 * adjusted * adjusted);
  if (adjusted < 0.34) return 1.0 - std::exp(-8.318 + 42.796 * adjusted - 59.938 * adjusted * adjusted);
  if (adjusted < 0.6) return std::exp(0.9177 - 4.279 * adjusted - 1.38 * adjusted * adjusted);
  if (adjusted < 7.0) return std::exp(1.2937 - 5.709 * adjusted + 0.0186 * adjusted * adjusted);
  return 0.0;
}

}  // namespace

boost::numeric::ublas::vector<double> AndersonDarling::test(
    const std::vector<boost::numeric::ublas::matrix<double>>& groups) const {
  if (groups.size() != 1) throw std::invalid_argument("Number of groups must be 1");
  const auto& group = groups.front();
  const std::size_t samples = group.size1();
  const auto n = static_cast<double>(samples);
  boost::numeric::ublas::vector<double> result(group.size2());
  std::vector<double> values(samples);
  for (std::size_t bin = 0; bin < group.size2(); ++bin) {
    const SampleStatistics statistics = SampleStatistics::ofColumn(group, bin);
    if (statistics.variance_ == 0.0) throw std::invalid_argument("Anderson-Darling is undefined for zero variance");
    const boost::math::normal distribution(statistics.mean_, std::sqrt(statistics.variance_));
    for (std::size_t row = 0; row < samples; ++row) values[row] = group(row, bin);
    std::sort(values.begin(), values.end());

    double sum = 0.0;
    for (std::size_t i = 1; i <= samples; ++i) {
      const double x = values[i - 1];
      const double lower = std::log(boost::math::cdf(distribution, x));
      // The complement keeps precision in the upper tail, where 1 - cdf would round to 0 and its
      // logarithm to minus infinity.
      const double upper = std::log(boost::math::cdf(boost::math::complement(distribution, x)));
      // Both logarithms of a value are weighted in one step instead of pairing it with its mirror
      // position: with 3 samples the weights are 1 and 5 for the smallest value, 5 and 1 for the
      // largest.
      sum += (2.0 * static_cast<double>(i) - 1.0) * lower + (2.0 * static_cast<double>(samples - i) + 1.0) * upper;
    }
    const double a2 = -n - sum / n;
    // A value so far out that its tail probability underflows to 0 makes the sum infinite; that
    // counts as p = 0.
    if (!std::isfinite(a2)) {
      result[bin] = 0.0;
      continue;
    }
    // The correction fades as n grows: for n = 10 the factor is 1 + 0.075 + 0.0225 = 1.0975.
    result[bin] = andersonDarlingPValue(a2 * (1.0 + 0.75 / n + 2.25 / (n * n)));
  }
  return result;
}

}  // namespace tavri::math::tests
