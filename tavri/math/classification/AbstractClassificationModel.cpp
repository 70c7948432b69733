/*
 * Moves the caller's pointer into the model, so the scaling object itself is shared.
 */
#include "tavri/math/classification/AbstractClassificationModel.h"

namespace tavri::math::classification {

AbstractClassificationModel::AbstractClassificationModel(std::shared_ptr<scaling::IScaling> scaling)
    : scaling_(std::move(scaling)) {}

}  // namespace tavri::math::classification
