#pragma once

#include <memory>

#include "tavri/math/scaling/IScaling.h"

namespace tavri::math::classification {

/// Base of the trained models: the scaling the training samples went through, which every
/// classifier built from the model applies to its input. The scaling may be empty.
class AbstractClassificationModel {
public:
  AbstractClassificationModel() = default;
  explicit AbstractClassificationModel(std::shared_ptr<scaling::IScaling> scaling);
  AbstractClassificationModel(const AbstractClassificationModel&) = default;
  AbstractClassificationModel& operator=(const AbstractClassificationModel&) = default;
  virtual ~AbstractClassificationModel() = default;

  const std::shared_ptr<scaling::IScaling>& getScaling() const { return scaling_; }
  void setScaling(std::shared_ptr<scaling::IScaling> scaling) { scaling_ = std::move(scaling); }

protected:
  std::shared_ptr<scaling::IScaling> scaling_;
};

}  // namespace tavri::math::classification
