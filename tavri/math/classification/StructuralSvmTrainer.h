#pragma once

#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/classification/StructuralSvmModel.h"

namespace tavri::math::classification {

/// Linear multi-group SVM posed as a structural SVM: one weight vector per group, learned
/// jointly by a cutting-plane solver (regularisation 100, tolerance 1e-5).
class StructuralSvmTrainer : public ITrainer {
public:
  /// Ignores priors. The groups must be exactly 0 .. g-1 (see countGroups). The model keeps the
  /// scaling, so its classifier scales samples as the training did. Throws
  /// std::invalid_argument when groups and columns differ in number; errors of the solver pass
  /// through.
  AbstractClassificationModel& train(const SampleMatrix& data, const std::vector<std::uint64_t>& groups,
                                     const boost::numeric::ublas::vector<double>& priors,
                                     std::shared_ptr<scaling::IScaling> scaling) override;

private:
  StructuralSvmModel model_;
};

}  // namespace tavri::math::classification
