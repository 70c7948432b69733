#pragma once

#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/LDAModel.h"

namespace tavri::math::classification {

/// Assigns a sample to the group with the greatest linear discriminant score.
class LDAClassifier : public IClassifier {
public:
  /// Copies the model; the classifier's scaling is the model's.
  explicit LDAClassifier(const LDAModel& model);

  std::vector<std::uint64_t> classify(const SampleMatrix& samples) const override;
  /// Ties go to the lowest group; a score that is not a number never wins. When no score is a
  /// number the result is group 0.
  std::uint64_t classify(const boost::numeric::ublas::vector<double>& sample) const override;

  /// The score of every group for the scaled sample.
  boost::numeric::ublas::vector<double> getScores(const boost::numeric::ublas::vector<double>& sample) const;
  /// Features x groups: column k is the coefficient row of group k.
  boost::numeric::ublas::matrix<double> getCoefficients() const;
  std::size_t getNumberOfGroups() const { return model_.getConstants().size(); }

private:
  LDAModel model_;
};

}  // namespace tavri::math::classification
