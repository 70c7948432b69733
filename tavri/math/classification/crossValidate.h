#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/math/classification/CrossValidationPartition.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/scaling/IScaling.h"

namespace tavri::math::classification {

/// Trains on the training part and classifies the test part of every split of the partition;
/// returns the fraction of test samples classified into their own group. Reports progress
/// after each split and returns 0 at once when the callback asks to stop. Throws
/// std::invalid_argument with "Cannot calculate cross validation: need more training samples"
/// when no split tests any sample; errors of the trainer and classifier pass through.
double crossValidate(ITrainer& trainer, const std::shared_ptr<scaling::IScaling>& scaling,
                     CrossValidationPartition& partition, Callback& callback);

}  // namespace tavri::math::classification
