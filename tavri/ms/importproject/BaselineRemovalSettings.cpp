/*
 * Gives each default-constructed settings object its own empty parameter map, and holds one list
 * of allowed names that all objects share.
 */
#include "tavri/ms/importproject/BaselineRemovalSettings.h"

namespace tavri::ms::importproject {

BaselineRemovalSettings::BaselineRemovalSettings() : parameters_(std::make_shared<ParameterMap>()) {}

const std::vector<std::string>& BaselineRemovalSettings::getAllowedParameterNames() const {
  static const std::vector<std::string> names{"sigma", "iterations", "filtersize"};
  return names;
}

}  // namespace tavri::ms::importproject
