#pragma once

#include "tavri/math/tests/ITest.h"
#include "tavri/math/tests/SampleStatistics.h"

namespace tavri::math::tests {

/// A test that needs only each group's mean, variance and size per bin.
class ITestSampleMeanVariance : public ITest {
public:
  boost::numeric::ublas::vector<double> test(
      const std::vector<boost::numeric::ublas::matrix<double>>& groups) const override;
  /// The p-value of one bin from the groups' statistics, in group order.
  virtual double pValue(const std::vector<SampleStatistics>& groups) const = 0;
};

}  // namespace tavri::math::tests
