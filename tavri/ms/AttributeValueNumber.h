#pragma once

#include <string>

#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

/// A number. Text form: at most 15 significant digits in general notation (3, 0.1,
/// 0.333333333333333, 2.5e-07); raw form: the double's 8 bytes, little-endian.
class AttributeValueNumber : public AttributeValue {
public:
  AttributeValueNumber() = default;
  /// The whole text must be one number (leading blanks allowed); otherwise the exception of an
  /// empty optional value (std::logic_error "Attempted to access the value of an uninitialized
  /// optional object.").
  explicit AttributeValueNumber(const std::string& text);
  /// The first 8 bytes; shorter raw data is refused with InvalidParameterException.
  AttributeValueNumber(FromRawData, const std::string& rawData);
  /// Parses the other value's text form.
  explicit AttributeValueNumber(const AttributeValuePtr& other);

  double getValue() const { return value_; }
  std::string toString() const override;
  std::string toRawData() const override;
  AttributeRegionValueType getType() const override { return AttributeRegionValueType::NUMBER; }

private:
  double value_ = 0.0;
};

}  // namespace tavri::ms
