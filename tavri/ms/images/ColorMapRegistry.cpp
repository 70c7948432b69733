/*
 * Maps lower-case names to functions that build a colour map. Each request runs the function
 * again, so callers get separate maps and can change theirs freely. A new name must be registered
 * in lower case, or the lookup cannot find it.
 */
#include "tavri/ms/images/ColorMapRegistry.h"

#include <stdexcept>

#include "tavri/utils/StringUtils.h"

namespace tavri::ms::images {

namespace {

std::shared_ptr<ColorMap> makeJetColorMap() {
  auto map = std::make_shared<ColorMap>();
  map->addColor(0, 0, 0, 0.55);
  map->addColor(32, 0, 0, 1);
  map->addColor(96, 0, 1, 1);
  map->addColor(160, 1, 1, 0);
  map->addColor(224, 1, 0, 0);
  // Key 255 closes the range, so every byte finds a colour; 225 to 255 take this one, while 100
  // takes the entry at 160.
  map->addColor(255, 0.5, 0, 0);
  return map;
}

std::shared_ptr<ColorMap> makeGrayscaleColorMap() {
  auto map = std::make_shared<ColorMap>();
  // The counter is an int because an unsigned char could never exceed 255 and end the loop.
  for (int key = 0; key <= 255; ++key) {
    const double fraction = key / 255.0;
    map->addColor(static_cast<unsigned char>(key), fraction, fraction, fraction);
  }
  return map;
}

}  // namespace

ColorMapRegistry::ColorMapRegistry() {
  factories_["jet"] = makeJetColorMap;
  factories_["grayscale"] = makeGrayscaleColorMap;
}

std::shared_ptr<ColorMap> ColorMapRegistry::getColorMap(const std::string& name) const {
  if (name.empty()) {
    throw std::runtime_error("Please specify a non-empty name.");
  }
  const auto found = factories_.find(utils::toLowerCase(name));
  if (found == factories_.end()) {
    throw std::runtime_error("The colormap '" + name + "' has not been found.");
  }
  return found->second();
}

}  // namespace tavri::ms::images
