#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavri::ms {

/// Value type of an attribute; the numbers are stored in project files.
enum class AttributeRegionValueType : std::int32_t { STRING = 0, NUMBER = 1, BOOL = 2, DATETIME = 3 };

/// The name the user sees: "Text", "Number", "true / false", "Date"; "" for other numbers.
std::string attributeValueTypeToString(AttributeRegionValueType type);
/// STRING, NUMBER, BOOL, DATETIME.
std::vector<AttributeRegionValueType> getAllAttributeValueTypes();

}  // namespace tavri::ms
