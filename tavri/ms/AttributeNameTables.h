#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tavri/ms/AttributeRegionValueType.h"

namespace tavri::ms {

/// Two-way tables of the names under which exchange files write value types ("string",
/// "number", "bool", "datetime") and single flags (their enumerator names). Names compare
/// byte by byte.
class AttributeNameTables {
public:
  AttributeNameTables();

  /// "unknown" for a number not in the table.
  std::string getTypeName(AttributeRegionValueType type) const;
  /// The name of one flag (not of a combination); "unknown" for another number.
  std::string getFlagName(std::int32_t flag) const;
  /// STRING (0) for an unknown name.
  AttributeRegionValueType getType(const std::string& name) const;
  /// NO_FLAGS (0) for an unknown name.
  std::int32_t getFlag(const std::string& name) const;

private:
  std::map<std::int32_t, std::string> typeNames_;
  std::map<std::string, std::int32_t> typesByName_;
  std::map<std::int32_t, std::string> flagNames_;
  std::map<std::string, std::int32_t> flagsByName_;
};

}  // namespace tavri::ms
