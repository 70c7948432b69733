/*
 * Maps value types to the labels users see and lists the types in ascending order of their stored
 * numbers.
 */
#include "tavri/ms/AttributeRegionValueType.h"

namespace tavri::ms {

std::string attributeValueTypeToString(AttributeRegionValueType type) {
  switch (type) {
    case AttributeRegionValueType::STRING: return "Text";
    case AttributeRegionValueType::NUMBER: return "Number";
    case AttributeRegionValueType::BOOL: return "true / false";
    case AttributeRegionValueType::DATETIME: return "Date";
  }
  // Reached when a number outside 0 to 3, such as 7, was cast to the enum.
  return std::string();
}

std::vector<AttributeRegionValueType> getAllAttributeValueTypes() {
  return {AttributeRegionValueType::STRING, AttributeRegionValueType::NUMBER, AttributeRegionValueType::BOOL,
          AttributeRegionValueType::DATETIME};
}

}  // namespace tavri::ms
