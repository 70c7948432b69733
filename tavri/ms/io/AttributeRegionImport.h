#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tavri/ms/AttributeRegionValueType.h"

namespace tavri::ms::io {

/// One attribute definition to bring into a project: name, value type, colour and flags.
class AttributeRegionImport {
public:
  AttributeRegionImport(std::string name, AttributeRegionValueType valueType);

  const std::string& getName() const { return name_; }
  AttributeRegionValueType getValueType() const { return valueType_; }

  /// Stores the colour text.
  void setColor(const std::string& color);
  /// The colour text; nothing when it was never set (an empty text counts as set).
  std::optional<std::string> getColor() const;

  /// Adds the bits to the flag word.
  void addFlag(std::int32_t flags);
  /// True when any of the bits is set.
  bool hasFlag(std::int32_t flags) const;
  std::int32_t getFlags() const { return flags_; }

private:
  std::string name_;
  AttributeRegionValueType valueType_;
  std::map<std::string, std::string> properties_;
  std::int32_t flags_ = 0;
};

using AttributeRegionImportPtr = std::shared_ptr<AttributeRegionImport>;

}  // namespace tavri::ms::io
