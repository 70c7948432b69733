#include "tavri/math/tests/WilcoxonRankSum.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <boost/math/distributions/normal.hpp>

namespace tavri::math::tests {

double WilcoxonRankSum::pValue(const std::vector<std::vector<double>>& groups) const {
  if (groups.size() != 2) throw std::invalid_argument("Number of groups must be 2");
  const Ranking ranking = rank(groups);
  // All values tied: sigma is 0 and z is 0 / 0.
  if (ranking.allEqual) return 1.0;

  const auto n = static_cast<double>(ranking.total);
  const auto n0 = static_cast<double>(ranking.counts[0]);
  const auto n1 = static_cast<double>(ranking.counts[1]);
  const double sigma = std::sqrt(n0 * n1 * (n + 1.0) / 12.0 * ranking.tieFactor);
  double d = std::abs(ranking.rankSums[0] - n0 * (n + 1.0) / 2.0);
  // The continuity correction must not turn the deviation negative (p would exceed 1).
  if (!ranking.hasTies) d = std::max(0.0, d - 0.5);
  const double z = d / sigma;
  return 2.0 * boost::math::cdf(boost::math::complement(boost::math::normal(), z));
}

}  // namespace tavri::math::tests
