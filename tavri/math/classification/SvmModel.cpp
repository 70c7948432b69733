/*
 * Copies the groups and binary models and hands the scaling to the base class; keeping both lists
 * parallel is the caller's duty.
 */
#include "tavri/math/classification/SvmModel.h"

namespace tavri::math::classification {

SvmModel::SvmModel(const std::vector<std::uint64_t>& groups, const std::vector<BinarySvmModel>& binaryModels,
                   std::shared_ptr<scaling::IScaling> scaling)
    : AbstractClassificationModel(std::move(scaling)), groups_(groups), binaryModels_(binaryModels) {}

}  // namespace tavri::math::classification
