#pragma once

#include <limits>

#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/StructuralSvmModel.h"

namespace tavri::math::classification {

/// Assigns a sample to the group whose weight block gives the greatest positive score.
class StructuralSvmClassifier : public IClassifier {
public:
  /// The group of a sample that no group scores above 0 for.
  static constexpr std::uint64_t noGroup = std::numeric_limits<std::uint64_t>::max();

  /// Copies the model; the classifier's scaling is the model's (empty for a model that was not
  /// trained with one).
  explicit StructuralSvmClassifier(const StructuralSvmModel& model);

  std::vector<std::uint64_t> classify(const SampleMatrix& samples) const override;
  /// Ties go to the lowest group; noGroup when no score is above 0. Throws std::out_of_range
  /// when the model has fewer than two parameters or fewer weights than they promise.
  std::uint64_t classify(const boost::numeric::ublas::vector<double>& sample) const override;

private:
  StructuralSvmModel model_;
};

}  // namespace tavri::math::classification
