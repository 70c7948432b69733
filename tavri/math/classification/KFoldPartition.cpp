/*
 * Draws equally large random test folds from one shared pool of sample indices. The constructor
 * fixes the fold size and fills the pool; each call of next then builds one split, until k have
 * been built.
 */
#include "tavri/math/classification/KFoldPartition.h"

#include <numeric>
#include <stdexcept>

#include "tavri/math/classification/RandomSeed.h"

namespace tavri::math::classification {

KFoldPartition::KFoldPartition(std::uint64_t k, const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                               const boost::numeric::ublas::vector<double>& priors)
    : CrossValidationPartition(samples, groups, priors),
      k_(k),
      pool_(samples.size2()),
      foldSize_(k == 0 ? 0 : samples.size2() / k),
      generator_(RandomSeed::forPartition()) {
  if (k == 0) throw std::invalid_argument("Number of folds must be at least 1");
  // Integer division decides: 10 samples with k = 3 give folds of 3, while k = 11 gives size 0 and
  // throws.
  if (foldSize_ == 0) throw std::invalid_argument("Too many folds.");
  std::iota(pool_.begin(), pool_.end(), std::size_t{0});
}

bool KFoldPartition::next() {
  if (foldsBuilt_ >= k_) return false;
  // The pool is filled only once, so the folds are disjoint.
  buildSplit(drawFromPool(generator_, pool_, foldSize_));
  ++foldsBuilt_;
  return true;
}

}  // namespace tavri::math::classification
