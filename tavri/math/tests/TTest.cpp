/*
 * Pools the variances of two groups, weighted by their degrees of freedom, and measures the
 * difference of the means in units of its standard error.
 */
#include "tavri/math/tests/TTest.h"

#include <cmath>
#include <stdexcept>

#include <boost/math/distributions/students_t.hpp>

namespace tavri::math::tests {

double TTest::pValue(const std::vector<SampleStatistics>& groups) const {
  if (groups.size() != 2) throw std::invalid_argument("Number of groups must be 2");
  const SampleStatistics& a = groups[0];
  const SampleStatistics& b = groups[1];
  if (a.count_ < 2 || b.count_ < 2) throw std::invalid_argument("Number of samples per group must be at least 2");

  const auto na = static_cast<double>(a.count_);
  const auto nb = static_cast<double>(b.count_);
  const double df = na + nb - 2.0;
  const double s = std::sqrt(((nb - 1.0) * b.variance_ + (na - 1.0) * a.variance_) / df);
  // Without spread the groups are either identical or perfectly separated.
  if (s == 0.0) return a.mean_ == b.mean_ ? 1.0 : 0.0;

  // The sign is forced to minus so that twice the lower tail is the two-sided p-value. Means 1 and
  // 3, variances 2 and 3 samples each give df = 4, s = 1.414 and t = -1.732.
  const double t = -std::abs((a.mean_ - b.mean_) / s / std::sqrt(1.0 / nb + 1.0 / na));
  return 2.0 * boost::math::cdf(boost::math::students_t(df), t);
}

}  // namespace tavri::math::tests
