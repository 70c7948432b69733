#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tavri/ms/images/ColorMap.h"

namespace tavri::ms::images {

/// The colour maps by name: "jet" (six steps from dark blue to dark red) and "grayscale".
class ColorMapRegistry {
public:
  ColorMapRegistry();

  /// A new map of that name, looked up in lower case. An empty name: std::runtime_error
  /// "Please specify a non-empty name."; an unknown one: "The colormap '<name>' has not been found.".
  std::shared_ptr<ColorMap> getColorMap(const std::string& name) const;

private:
  std::map<std::string, std::function<std::shared_ptr<ColorMap>()>> factories_;
};

}  // namespace tavri::ms::images
