#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/LDAModel.h"

namespace tavri::math::classification {

/// Assigns a sample to the group with the greatest linear discriminant score.
class LDAClassifier : public IClassifier {
public:
  /// Copies the model; the classifier's scaling is the model's.
  explicit LDAClassifier(const LDAModel& model);

  /// The groups of bestGroup over the scores of getScores(samples): the same as classifying
  /// every column on its own.
  std::vector<std::uint64_t> classify(const SampleMatrix& samples) const override;
  /// Ties go to the lowest group; a score that is not a number never wins. When no score is a
  /// number the result is group 0.
  std::uint64_t classify(const boost::numeric::ublas::vector<double>& sample) const override;

  /// The score of every group for the scaled sample.
  boost::numeric::ublas::vector<double> getScores(const boost::numeric::ublas::vector<double>& sample) const;
  /// The scores of every column (one row per group, one column per sample), each exactly as
  /// getScores of that column gives it. Works through the samples a block of columns at a time,
  /// so it needs no scaled copy of them all.
  boost::numeric::ublas::matrix<double> getScores(const SampleMatrix& samples) const;
  /// The group with the greatest score in column `sample` of scores, by the rule of classify.
  static std::uint64_t bestGroup(const boost::numeric::ublas::matrix<double>& scores, std::size_t sample);
  /// Features x groups: column k is the coefficient row of group k.
  boost::numeric::ublas::matrix<double> getCoefficients() const;
  std::size_t getNumberOfGroups() const { return model_.getConstants().size(); }
  std::size_t getNumberOfFeatures() const { return model_.getCoefficients().size2(); }

private:
  // Scores of the scaled sample (getNumberOfFeatures contiguous values) into scores[0], scores[stride], ...
  void scoresOfScaled(const double* scaled, double* scores, std::size_t stride) const;
  static std::uint64_t bestOf(const double* scores, std::size_t count, std::size_t stride);

  LDAModel model_;
};

}  // namespace tavri::math::classification
