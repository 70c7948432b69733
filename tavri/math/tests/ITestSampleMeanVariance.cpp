/*
 * Reduces each group's column to count, mean and variance, one bin at a time, and leaves the
 * p-value to the derived class. Group sizes may differ, but the column counts must match.
 */
#include "tavri/math/tests/ITestSampleMeanVariance.h"
#include <boost/numeric/ublas/vector.hpp>
#include <boost/numeric/ublas/matrix.hpp>


#include "tavri/math/tests/BinCount.h"

namespace tavri::math::tests {

boost::numeric::ublas::vector<double> ITestSampleMeanVariance::test(
    const std::vector<boost::numeric::ublas::matrix<double>>& groups) const {
  if (groups.empty()) return {};
  const std::size_t bins = checkedBinCount(groups);
  boost::numeric::ublas::vector<double> result(bins);
  // One slot per group, overwritten for each bin, so pValue() sees the statistics of the current
  // bin only.
  std::vector<SampleStatistics> statistics(groups.size());
  for (std::size_t bin = 0; bin < bins; ++bin) {
    for (std::size_t g = 0; g < groups.size(); ++g) statistics[g] = SampleStatistics::ofColumn(groups[g], bin);
    result[bin] = pValue(statistics);
  }
  return result;
}

}  // namespace tavri::math::tests
