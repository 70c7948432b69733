#pragma once

#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/classification/SvmModel.h"

namespace tavri::math::classification {

/// One-group-against-the-rest kernel ridge regression with a radial basis kernel whose width
/// is taken from the data.
class SvmTrainer : public ITrainer {
public:
  /// Ignores priors. Every distinct group gets one binary model. Throws std::invalid_argument
  /// when groups and columns differ in number or the samples do not differ; errors of the SVM
  /// library pass through. The model is reset before training starts.
  AbstractClassificationModel& train(const SampleMatrix& data, const std::vector<std::uint64_t>& groups,
                                     const boost::numeric::ublas::vector<double>& priors,
                                     std::shared_ptr<scaling::IScaling> scaling) override;

private:
  SvmModel model_;
};

}  // namespace tavri::math::classification
