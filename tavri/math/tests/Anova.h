#pragma once

#include "tavri/math/tests/ITestSampleMeanVariance.h"

namespace tavri::math::tests {

/// One-way analysis of variance over any number of groups of at least 2 samples each. A bin
/// without spread inside the groups gives 1 when all means are equal and 0 otherwise.
class Anova : public ITestSampleMeanVariance {
public:
  double pValue(const std::vector<SampleStatistics>& groups) const override;
};

}  // namespace tavri::math::tests
