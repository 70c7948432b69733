#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/importproject/ParameterMap.h"

namespace tavri::ms::importproject {

/// The baseline removal applied to every imported spectrum. Copies share one parameter map.
class BaselineRemovalSettings {
public:
  /// None, with a new empty parameter map.
  BaselineRemovalSettings();

  BaselineRemovalType getType() const { return type_; }
  void setType(BaselineRemovalType type) { type_ = type; }
  const std::shared_ptr<ParameterMap>& getParameters() const { return parameters_; }
  /// "sigma", "iterations", "filtersize".
  const std::vector<std::string>& getAllowedParameterNames() const;

private:
  BaselineRemovalType type_ = BaselineRemovalType::None;
  std::shared_ptr<ParameterMap> parameters_;
};

}  // namespace tavri::ms::importproject
