/*
 * Builds folds that test whole strata: the constructor groups sample indices by stratum, and each
 * call to next draws strata at random and hands their samples to buildSplit. Samples of one
 * stratum are therefore never divided between training and test part.
 */
#include "tavri/math/classification/CrossValidationStratifiedPartition.h"

#include <iterator>
#include <stdexcept>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/drawIndex.h"

namespace tavri::math::classification {

CrossValidationStratifiedPartition::CrossValidationStratifiedPartition(
    std::uint64_t k, const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
    const boost::numeric::ublas::vector<double>& priors, const std::vector<std::uint64_t>& strata)
    : CrossValidationPartition(samples, groups, priors),
      k_(k),
      generator_(RandomSeed::forPartition()),
      strata_(strata) {
  if (strata.size() != samples.size2()) throw std::invalid_argument("Size of strata does not match size of training");
  if (k == 0) throw std::invalid_argument("Number of folds must be at least 1");
  for (std::size_t i = 0; i < strata.size(); ++i) {
    samplesOfStratum_[strata[i]].push_back(i);
    untested_.insert(strata[i]);
  }
  // Rounds down: 7 entries in untested_ and k = 3 give 2 per fold, and one is never drawn. The
  // zero check on k must come before this division.
  strataPerFold_ = untested_.size() / k;
  if (strataPerFold_ == 0) throw std::invalid_argument("Too many folds.");
}

bool CrossValidationStratifiedPartition::next() {
  if (foldsBuilt_ >= k_) return false;
  std::vector<std::size_t> testIndices;
  for (std::size_t s = 0; s < strataPerFold_ && !untested_.empty(); ++s) {
    const auto stratum = std::next(untested_.begin(), static_cast<std::ptrdiff_t>(drawIndex(generator_, untested_.size())));
    const std::vector<std::size_t>& members = samplesOfStratum_.at(*stratum);
    testIndices.insert(testIndices.end(), members.begin(), members.end());
    // Erased last, since the lookup above still reads through this iterator; later folds cannot
    // draw the entry again.
    untested_.erase(stratum);
  }
  buildSplit(testIndices);
  ++foldsBuilt_;
  return true;
}

}  // namespace tavri::math::classification
