/*
 * Keeps the entries sorted by key so that adding and looking up can both use a binary search.
 * Colours may be added in any order. A lookup returns a reference into the entry vector, which a
 * later addColor can invalidate.
 */
#include "tavri/ms/images/ColorMap.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tavri::ms::images {

namespace {

// Truncates, so 0.5 gives 127 and 0.55 gives 140; a fraction outside 0 to 1 may not fit the byte.
unsigned char colorMapFractionToByte(double fraction) { return static_cast<unsigned char>(fraction * 255.0); }

}  // namespace

void ColorMap::addColor(unsigned char key, double red, double green, double blue) {
  const auto position = std::lower_bound(entries_.begin(), entries_.end(), key,
                                         [](const Entry& entry, unsigned char k) { return entry.key < k; });
  if (position != entries_.end() && position->key == key) {
    throw std::runtime_error("The element " + std::to_string(key) + " already exists.");
  }
  entries_.insert(position, Entry{key, {colorMapFractionToByte(red), colorMapFractionToByte(green),
                                        colorMapFractionToByte(blue)}});
}

const ColorMap::Color& ColorMap::getColor(unsigned char value) const {
  // With keys 0 and 32, value 0 finds the first entry and 1 already finds the second.
  const auto position = std::lower_bound(entries_.begin(), entries_.end(), value,
                                         [](const Entry& entry, unsigned char v) { return entry.key < v; });
  if (position == entries_.end()) {
    throw std::runtime_error("There is no color for intensity: " + std::to_string(value));
  }
  return position->color;
}

}  // namespace tavri::ms::images
