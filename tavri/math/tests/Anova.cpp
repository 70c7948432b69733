/*
 * Compares the spread between group means with the spread inside the groups, using only each
 * group's count, mean and variance. A first loop checks the counts and finds the grand mean, which
 * the second loop needs for the sums of squares.
 */
#include "tavri/math/tests/Anova.h"

#include <stdexcept>

#include <boost/math/distributions/fisher_f.hpp>

namespace tavri::math::tests {

double Anova::pValue(const std::vector<SampleStatistics>& groups) const {
  double total = 0.0;
  double weightedMeans = 0.0;
  for (const SampleStatistics& group : groups) {
    if (group.count_ < 2) throw std::invalid_argument("Number of samples per group must be at least 2");
    total += static_cast<double>(group.count_);
    weightedMeans += static_cast<double>(group.count_) * group.mean_;
  }
  // Groups are weighted by size: 2 samples with mean 1 and 4 with mean 4 give 18 / 6 = 3, and
  // between becomes 2 * 4 + 4 * 1 = 12.
  const double grandMean = weightedMeans / total;
  double between = 0.0;
  double within = 0.0;
  bool equalMeans = true;
  for (const SampleStatistics& group : groups) {
    const double deviation = group.mean_ - grandMean;
    between += static_cast<double>(group.count_) * deviation * deviation;
    // Multiplying by count - 1 undoes the division in the sample variance and restores the sum of
    // squares.
    within += static_cast<double>(group.count_ - 1) * group.variance_;
    equalMeans = equalMeans && group.mean_ == groups.front().mean_;
  }
  // No spread inside the groups: F is 0 / 0 or infinite, which the distribution refuses.
  if (within == 0.0) return equalMeans ? 1.0 : 0.0;

  const auto groupCount = static_cast<double>(groups.size());
  const double f = (between / (groupCount - 1.0)) / (within / (total - groupCount));
  const boost::math::fisher_f distribution(groupCount - 1.0, total - groupCount);
  // The upper tail is taken directly, so very small p-values do not vanish in 1 - cdf.
  return boost::math::cdf(boost::math::complement(distribution, f));
}

}  // namespace tavri::math::tests
