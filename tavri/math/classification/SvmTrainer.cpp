/*
 * Trains a decision function table on a scaled copy of the samples and keeps the result twice: as
 * binary models in the returned model and as the table itself in the classifier.
 */
#include "tavri/math/classification/SvmTrainer.h"

#include "tavri/Assert.h"
#include "tavri/math/classification/DecisionFunctionTable.h"
#include "tavri/math/classification/SvmClassifier.h"

namespace tavri::math::classification {

AbstractClassificationModel& SvmTrainer::train(const SampleMatrix& data, const std::vector<std::uint64_t>& groups,
                                               const boost::numeric::ublas::vector<double>&,
                                               std::shared_ptr<scaling::IScaling> scaling) {
  TAVRI_ASSERT_NOT_NULL(scaling);
  // addBinaryModel() appends, so models of an earlier training would otherwise remain.
  model_ = SvmModel();
  model_.setScaling(scaling);
  SampleMatrix samples(data);
  scaling->scale(samples);

  DecisionFunctionTable table = DecisionFunctionTable::train(samples, groups);
  model_.setGroups(table.getGroups());
  for (const BinarySvmModel& binary : table.getBinaryModels()) model_.addBinaryModel(binary);
  // Moves the table away, so the model must have taken its groups and binary models before.
  classifier_ = std::make_shared<SvmClassifier>(std::move(table), scaling);
  return model_;
}

}  // namespace tavri::math::classification
