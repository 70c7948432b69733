#include "tavri/ms/AttributeNameTables.h"

#include <utility>
#include <vector>

#include "tavri/ms/AttributeRegionFlag.h"

namespace tavri::ms {

AttributeNameTables::AttributeNameTables() {
  const std::vector<std::pair<AttributeRegionValueType, const char*>> types = {
      {AttributeRegionValueType::STRING, "string"},
      {AttributeRegionValueType::NUMBER, "number"},
      {AttributeRegionValueType::BOOL, "bool"},
      {AttributeRegionValueType::DATETIME, "datetime"}};
  for (const auto& type : types) {
    typeNames_.emplace(static_cast<std::int32_t>(type.first), type.second);
    typesByName_.emplace(type.second, static_cast<std::int32_t>(type.first));
  }
  const std::vector<std::pair<std::int32_t, const char*>> flags = {
      {NO_FLAGS, "NO_FLAGS"},          {VALUE_EDITABLE, "VALUE_EDITABLE"}, {NAME_EDITABLE, "NAME_EDITABLE"},
      {TYPE_EDITABLE, "TYPE_EDITABLE"}, {REGION_VISIBLE, "REGION_VISIBLE"}, {COLUMN_VISIBLE, "COLUMN_VISIBLE"},
      {DELETEABLE, "DELETEABLE"},       {INHERITABLE, "INHERITABLE"},       {REGIONABLE, "REGIONABLE"},
      {PREDEFINED, "PREDEFINED"}};
  for (const auto& flag : flags) {
    flagNames_.emplace(flag.first, flag.second);
    flagsByName_.emplace(flag.second, flag.first);
  }
}

std::string AttributeNameTables::getTypeName(AttributeRegionValueType type) const {
  const auto found = typeNames_.find(static_cast<std::int32_t>(type));
  return found == typeNames_.end() ? "unknown" : found->second;
}

std::string AttributeNameTables::getFlagName(std::int32_t flag) const {
  const auto found = flagNames_.find(flag);
  return found == flagNames_.end() ? "unknown" : found->second;
}

AttributeRegionValueType AttributeNameTables::getType(const std::string& name) const {
  const auto found = typesByName_.find(name);
  return static_cast<AttributeRegionValueType>(found == typesByName_.end() ? 0 : found->second);
}

std::int32_t AttributeNameTables::getFlag(const std::string& name) const {
  const auto found = flagsByName_.find(name);
  return found == flagsByName_.end() ? NO_FLAGS : found->second;
}

}  // namespace tavri::ms
