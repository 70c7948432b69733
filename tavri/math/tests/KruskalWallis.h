#pragma once

#include "tavri/math/tests/ITestRanks.h"

namespace tavri::math::tests {

/// Kruskal-Wallis H test with tie correction and the chi-squared approximation. A bin whose
/// values are all equal gives 1.
class KruskalWallis : public ITestRanks {
public:
  double pValue(const std::vector<std::vector<double>>& groups) const override;
};

}  // namespace tavri::math::tests
