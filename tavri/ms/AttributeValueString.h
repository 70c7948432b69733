#pragma once

#include <string>

#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

/// A text value; its raw form is the text itself.
class AttributeValueString : public AttributeValue {
public:
  /// An empty text is refused: "Empty string is not allowed."
  explicit AttributeValueString(const std::string& text);
  /// The bytes as they are, also none.
  AttributeValueString(FromRawData, const std::string& rawData);
  /// The other value's text form, also an empty one.
  explicit AttributeValueString(const AttributeValuePtr& other);

  std::string toString() const override { return text_; }
  std::string toRawData() const override { return text_; }
  AttributeRegionValueType getType() const override { return AttributeRegionValueType::STRING; }

private:
  std::string text_;
};

}  // namespace tavri::ms
