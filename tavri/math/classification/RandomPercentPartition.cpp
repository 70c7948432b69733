/*
 * Draws a fresh test set of fixed size from all sample indices on each call of next(), until the
 * repetitions fixed in the constructor are used up. The one generator carries on from call to
 * call, so its seed settles the whole sequence of draws.
 */
#include "tavri/math/classification/RandomPercentPartition.h"

#include <numeric>
#include <stdexcept>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/classification/RandomSeed.h"

namespace tavri::math::classification {

RandomPercentPartition::RandomPercentPartition(double percentage, const SampleMatrix& samples,
                                               const std::vector<std::uint64_t>& groups,
                                               const boost::numeric::ublas::vector<double>& priors)
    : CrossValidationPartition(samples, groups, priors), percentage_(percentage), generator_(RandomSeed::forPartition()) {
  const std::size_t n = samples.size2();
  const double testSize = static_cast<double>(n) * percentage / 100.0;
  // Also refuses negative and not-a-number percentages, whose conversion is undefined.
  if (!(testSize >= 1.0)) throw std::invalid_argument("Cannot calculate cross validation: need more training samples");
  // More than 100 % tests every sample, as 100 % does.
  testSize_ = testSize >= static_cast<double>(n) ? n : static_cast<std::size_t>(testSize);
  // Rounds n / testSize_ up in integers: 10 samples at 30 % give a test size of 3 and (10 - 1) / 3
  // + 1 = 4 repetitions. An empty sample set was refused above, so n - 1 cannot wrap.
  repetitions_ = (n - 1) / testSize_ + 1;
}

bool RandomPercentPartition::next() {
  if (repetitionsBuilt_ >= repetitions_) return false;
  pool_.resize(getSampleCount());
  std::iota(pool_.begin(), pool_.end(), std::size_t{0});
  buildSplit(drawFromPool(generator_, pool_, testSize_));
  ++repetitionsBuilt_;
  return true;
}

}  // namespace tavri::math::classification
