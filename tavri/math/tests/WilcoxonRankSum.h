#pragma once

#include "tavri/math/tests/ITestRanks.h"

namespace tavri::math::tests {

/// Two-sided Wilcoxon rank-sum test by the normal approximation, tie-corrected, with a
/// continuity correction of 0.5 when there are no ties. A bin whose values are all equal gives 1.
class WilcoxonRankSum : public ITestRanks {
public:
  double pValue(const std::vector<std::vector<double>>& groups) const override;
};

}  // namespace tavri::math::tests
