/*
 * Runs a rank test bin by bin: test() copies each bin's values out of the group matrices and hands
 * them to the pValue() of the derived class, which can call rank() for rank sums and tie data.
 */
#include "tavri/math/tests/ITestRanks.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/tests/BinCount.h"

namespace tavri::math::tests {

boost::numeric::ublas::vector<double> ITestRanks::test(
    const std::vector<boost::numeric::ublas::matrix<double>>& groups) const {
  if (groups.empty()) return {};
  const std::size_t bins = checkedBinCount(groups);
  boost::numeric::ublas::vector<double> result(bins);
  // The buffers are reused for each bin; groups may differ in their number of rows, so each is
  // sized on its own.
  std::vector<std::vector<double>> values(groups.size());
  for (std::size_t bin = 0; bin < bins; ++bin) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      values[g].resize(groups[g].size1());
      for (std::size_t row = 0; row < groups[g].size1(); ++row) values[g][row] = groups[g](row, bin);
    }
    result[bin] = pValue(values);
  }
  return result;
}

// The values are pooled with a parallel list of their groups, and an index order is sorted instead
// of the values, so each rank finds its way back to its group. For groups {5, 3} and {5}, the 3
// gets rank 1 and both 5s get 2.5; the rank sums are 3.5 and 2.5.
ITestRanks::Ranking ITestRanks::rank(const std::vector<std::vector<double>>& groups) {
  Ranking ranking;
  std::vector<double> pooled;
  std::vector<std::size_t> groupOf;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    pooled.insert(pooled.end(), groups[g].begin(), groups[g].end());
    groupOf.insert(groupOf.end(), groups[g].size(), g);
  }
  const std::size_t n = pooled.size();
  // NaN after every number, so the order stays strict.
  const auto less = [&pooled](std::size_t a, std::size_t b) {
    if (std::isnan(pooled[a])) return false;
    return std::isnan(pooled[b]) || pooled[a] < pooled[b];
  };
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), less);

  ranking.rankSums.assign(groups.size(), 0.0);
  ranking.counts.assign(groups.size(), 0);
  ranking.total = n;
  double tieSum = 0.0;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first;
    while (last + 1 < n && !less(order[first], order[last + 1])) ++last;
    // The run covers ranks first + 1 to last + 1, whose mean is the midpoint of the two ends.
    const double rank = (static_cast<double>(first + 1) + static_cast<double>(last + 1)) / 2.0;
    for (std::size_t k = first; k <= last; ++k) {
      ranking.rankSums[groupOf[order[k]]] += rank;
      ++ranking.counts[groupOf[order[k]]];
    }
    const auto t = static_cast<double>(last - first + 1);
    if (last > first) {
      ranking.hasTies = true;
      tieSum += t * t * t - t;
    }
    // Reassigned for each run, but true only if a single run spans all values.
    ranking.allEqual = first == 0 && last + 1 == n;
    first = last + 1;
  }
  const auto total = static_cast<double>(n);
  // One tied pair among 3 values gives 1 - 6 / 24 = 0.75. A single value makes this 0 / 0, so
  // allEqual has to be checked before the factor is used.
  ranking.tieFactor = 1.0 - tieSum / (total * total * total - total);
  return ranking;
}

}  // namespace tavri::math::tests
