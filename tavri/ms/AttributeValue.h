#pragma once

#include <memory>
#include <string>

#include "tavri/ms/AttributeRegionValueType.h"

namespace tavri::ms {

/// Selects the constructor of a value class that reads the raw form.
struct FromRawData {
  explicit FromRawData() = default;
};
inline constexpr FromRawData fromRawData{};

/// An immutable typed value of a region attribute, with a text form (the name of its value
/// region, what users read and type) and a byte-exact raw form (carried by exchange files).
class AttributeValue {
public:
  virtual ~AttributeValue() = default;

  virtual std::string toString() const = 0;
  /// Bytes in a string.
  virtual std::string toRawData() const = 0;
  virtual AttributeRegionValueType getType() const = 0;
};

using AttributeValuePtr = std::shared_ptr<AttributeValue>;

}  // namespace tavri::ms
