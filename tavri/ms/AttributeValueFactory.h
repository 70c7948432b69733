#pragma once

#include <memory>
#include <string>

#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

class StorageObject;

/// The value of the type read from its text form; "Unknown type creator." for another type.
AttributeValuePtr createAttributeValue(AttributeRegionValueType type, const std::string& text);
/// The value of the type read from its raw form; "Unknown type creator." for another type.
AttributeValuePtr createAttributeValueFromRawData(AttributeRegionValueType type, const std::string& rawData);
/// The object's time stamp ("Date", two-digit year) as a date-time value; now when it has none.
AttributeValuePtr createDateAttributeValue(const std::shared_ptr<StorageObject>& object);
/// The value converted into another type: numbers and truth values into each other (a number
/// above 0 is true, true is 1), texts into anything they parse as. Dates convert into nothing,
/// nothing converts into a text here, and a conversion into the same type is the library's
/// assertion.
AttributeValuePtr convertAttributeValue(const AttributeValuePtr& value, AttributeRegionValueType fromType,
                                        AttributeRegionValueType toType);

}  // namespace tavri::ms
