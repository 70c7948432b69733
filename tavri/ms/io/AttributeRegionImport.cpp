/*
 * Holds an attribute definition's optional colour as an entry in a property map and its flags as
 * bits of one word.
 */
#include "tavri/ms/io/AttributeRegionImport.h"

#include <utility>

namespace tavri::ms::io {

namespace {
const char kAttributeRegionImportColor[] = "color";
}  // namespace

AttributeRegionImport::AttributeRegionImport(std::string name, AttributeRegionValueType valueType)
    : name_(std::move(name)), valueType_(valueType) {}

void AttributeRegionImport::setColor(const std::string& color) { properties_[kAttributeRegionImportColor] = color; }

// Uses find because operator[] would insert an empty colour, and is not usable in a const method.
std::optional<std::string> AttributeRegionImport::getColor() const {
  const auto found = properties_.find(kAttributeRegionImportColor);
  if (found == properties_.end()) return std::nullopt;
  return found->second;
}

void AttributeRegionImport::addFlag(std::int32_t flags) { flags_ |= flags; }

// With flags 6, asking for 3 gives true, as bit 2 is shared; asking for 0 gives false.
bool AttributeRegionImport::hasFlag(std::int32_t flags) const { return (flags_ & flags) != 0; }

}  // namespace tavri::ms::io
