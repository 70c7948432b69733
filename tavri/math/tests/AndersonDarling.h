#pragma once

#include "tavri/math/tests/ITest.h"

namespace tavri::math::tests {

/// Anderson-Darling test of normality of a single group, per bin, against the normal
/// distribution with the bin's sample mean and variance (Stephens' small-sample adjustment).
class AndersonDarling : public ITest {
public:
  /// Exactly one group; a bin of zero variance is refused.
  boost::numeric::ublas::vector<double> test(
      const std::vector<boost::numeric::ublas::matrix<double>>& groups) const override;
};

}  // namespace tavri::math::tests
