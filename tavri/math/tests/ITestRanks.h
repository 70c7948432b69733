#pragma once

#include <cstddef>

#include "tavri/math/tests/ITest.h"

namespace tavri::math::tests {

/// A test on the ranks of the pooled values of one bin.
class ITestRanks : public ITest {
public:
  boost::numeric::ublas::vector<double> test(
      const std::vector<boost::numeric::ublas::matrix<double>>& groups) const override;
  /// The p-value of one bin from the groups' values, in group order.
  virtual double pValue(const std::vector<std::vector<double>>& groups) const = 0;

protected:
  struct Ranking {
    std::vector<double> rankSums;
    std::vector<std::size_t> counts;
    std::size_t total = 0;
    /// 1 - sum(t^3 - t) / (N^3 - N) over the runs of t >= 2 equal values.
    double tieFactor = 1.0;
    bool hasTies = false;
    /// Every value equal (and at least one): no rank test can tell the groups apart.
    bool allEqual = false;
  };
  /// Ranks from 1 of the values pooled in group order (stable), equal values sharing the mean
  /// of their ranks. Values that are not numbers rank last, as one run.
  static Ranking rank(const std::vector<std::vector<double>>& groups);
};

}  // namespace tavri::math::tests
