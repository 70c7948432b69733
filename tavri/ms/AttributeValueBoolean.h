#pragma once

#include <string>

#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

/// A truth value; text and raw form are "true" or "false".
class AttributeValueBoolean : public AttributeValue {
public:
  AttributeValueBoolean() = default;
  /// "true" or "false" in any letter case, the whole text (leading blanks allowed); otherwise
  /// the exception of an empty optional value, as for numbers.
  explicit AttributeValueBoolean(const std::string& text);
  AttributeValueBoolean(FromRawData, const std::string& rawData);
  /// Parses the other value's text form.
  explicit AttributeValueBoolean(const AttributeValuePtr& other);

  bool getValue() const { return value_; }
  std::string toString() const override { return value_ ? "true" : "false"; }
  std::string toRawData() const override { return toString(); }
  AttributeRegionValueType getType() const override { return AttributeRegionValueType::BOOL; }

private:
  bool value_ = false;
};

}  // namespace tavri::ms
