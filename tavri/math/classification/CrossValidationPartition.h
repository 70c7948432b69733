#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <boost/numeric/ublas/vector.hpp>  // for the priors
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/SampleMatrix.h"

namespace tavri::math::classification {

/// Splits labelled samples repeatedly into a training part and a test part. Keeps a reference
/// to the samples, which must outlive it; the split members hold the current split only.
class CrossValidationPartition {
public:
  virtual ~CrossValidationPartition() = default;
  CrossValidationPartition(const CrossValidationPartition&) = delete;
  CrossValidationPartition& operator=(const CrossValidationPartition&) = delete;

  /// Builds the next split; false when all are done (the last split then stays).
  virtual bool next() = 0;
  /// The number of splits.
  virtual std::uint64_t getFoldCount() const = 0;
  /// The number of splits built so far.
  virtual std::uint64_t getFoldIndex() const = 0;

  /// Training samples in ascending sample order, with their groups and priors.
  const SampleMatrix& getTrainingData() const { return trainingData_; }
  const std::vector<std::uint64_t>& getTrainingGroups() const { return trainingGroups_; }
  const boost::numeric::ublas::vector<double>& getTrainingPriors() const { return trainingPriors_; }
  /// Test samples in the order they were chosen, with their groups.
  const SampleMatrix& getTestData() const { return testData_; }
  const std::vector<std::uint64_t>& getTestGroups() const { return testGroups_; }

protected:
  /// samples: one column per sample; groups and priors: one entry per column. Throws
  /// std::invalid_argument when their sizes differ.
  CrossValidationPartition(const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                           const boost::numeric::ublas::vector<double>& priors);

  std::size_t getSampleCount() const { return samples_.size2(); }
  /// Test part: the given indices in their order; training part: every other index, ascending.
  void buildSplit(const std::vector<std::size_t>& testIndices);
  /// Up to count entries drawn from the pool without repetition, in the order drawn; every
  /// drawn entry leaves the pool (the later entries move up).
  static std::vector<std::size_t> drawFromPool(std::mt19937& generator, std::vector<std::size_t>& pool,
                                               std::size_t count);

private:
  const SampleMatrix& samples_;
  std::vector<std::uint64_t> groups_;
  boost::numeric::ublas::vector<double> priors_;

  SampleMatrix trainingData_;
  std::vector<std::uint64_t> trainingGroups_;
  boost::numeric::ublas::vector<double> trainingPriors_;
  SampleMatrix testData_;
  std::vector<std::uint64_t> testGroups_;
};

}  // namespace tavri::math::classification
