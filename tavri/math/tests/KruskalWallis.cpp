#include "tavri/math/tests/KruskalWallis.h"

#include <algorithm>

#include <boost/math/special_functions/gamma.hpp>

namespace tavri::math::tests {

double KruskalWallis::pValue(const std::vector<std::vector<double>>& groups) const {
  const Ranking ranking = rank(groups);
  // All values tied: the tie factor is 0 and H is 0 / 0.
  if (ranking.allEqual) return 1.0;

  const auto n = static_cast<double>(ranking.total);
  double sum = 0.0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    sum += ranking.rankSums[g] * ranking.rankSums[g] / static_cast<double>(ranking.counts[g]);
  }
  // H is a sum of squares; rounding must not push it below 0, where the distribution ends.
  const double h = std::max(0.0, (12.0 / (n * (n + 1.0)) * sum - 3.0 * (n + 1.0)) / ranking.tieFactor);
  const double degreesOfFreedom = static_cast<double>(groups.size()) - 1.0;
  return boost::math::gamma_q(degreesOfFreedom / 2.0, h / 2.0);
}

}  // namespace tavri::math::tests
