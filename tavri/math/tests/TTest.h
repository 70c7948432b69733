#pragma once

#include "tavri/math/tests/ITestSampleMeanVariance.h"

namespace tavri::math::tests {

/// Two-sided two-sample t-test with pooled variance; groups of at least 2 samples each. A bin
/// without spread gives 1 when the means are equal and 0 otherwise.
class TTest : public ITestSampleMeanVariance {
public:
  double pValue(const std::vector<SampleStatistics>& groups) const override;
};

}  // namespace tavri::math::tests
