/*
 * Holds the part of cross-validation that does not depend on how test samples are chosen. A
 * derived class picks sample indices, for which drawFromPool offers random draws, and passes them
 * to buildSplit, which copies the matching columns, groups and priors. Each call replaces the
 * previous split.
 */
#include "tavri/math/classification/CrossValidationPartition.h"

#include <stdexcept>

#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/classification/drawIndex.h"

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

CrossValidationPartition::CrossValidationPartition(const SampleMatrix& samples,
                                                   const std::vector<std::uint64_t>& groups,
                                                   const ublas::vector<double>& priors)
    : samples_(samples), groups_(groups), priors_(priors) {
  if (groups_.size() != samples.size2()) {
    throw std::invalid_argument("Size of groups does not match size of training");
  }
  if (priors_.size() != samples.size2()) {
    throw std::invalid_argument("Size of priors does not match size of training");
  }
}

void CrossValidationPartition::buildSplit(const std::vector<std::size_t>& testIndices) {
  const std::size_t n = samples_.size2();
  // The indices must be distinct and below n, because the training size is n minus their count.
  // With n = 5 and test indices {3, 1}, samples 0, 2 and 4 become training columns 0, 1 and 2.
  std::vector<bool> tested(n, false);
  for (std::size_t index : testIndices) tested[index] = true;

  const std::size_t rows = samples_.size1();
  const std::size_t trainingCount = n - testIndices.size();
  // The old contents need not be preserved, as the loop writes each column.
  trainingData_.resize(rows, trainingCount, false);
  trainingGroups_.clear();
  trainingPriors_.resize(trainingCount, false);
  for (std::size_t i = 0, column = 0; i < n; ++i) {
    if (tested[i]) continue;
    ublas::column(trainingData_, column) = ublas::column(samples_, i);
    trainingGroups_.push_back(groups_[i]);
    trainingPriors_[column] = priors_[i];
    ++column;
  }

  testData_.resize(rows, testIndices.size(), false);
  testGroups_.clear();
  for (std::size_t column = 0; column < testIndices.size(); ++column) {
    ublas::column(testData_, column) = ublas::column(samples_, testIndices[column]);
    testGroups_.push_back(groups_[testIndices[column]]);
  }
}

std::vector<std::size_t> CrossValidationPartition::drawFromPool(std::mt19937& generator, std::vector<std::size_t>& pool,
                                                                std::size_t count) {
  std::vector<std::size_t> drawn;
  // Ends early when the pool runs out, so the result can be shorter than count. Drawing position 1
  // from {4, 7, 9} yields 7 and leaves {4, 9}.
  while (drawn.size() < count && !pool.empty()) {
    const std::uint64_t i = drawIndex(generator, pool.size());
    drawn.push_back(pool[i]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return drawn;
}

}  // namespace tavri::math::classification
