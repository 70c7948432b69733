#pragma once

#include <memory>
#include <string>

#include "tavri/ms/AttributeValue.h"

namespace tavri::ms::io {

/// One attribute value of one imported region, under the attribute's name.
class AttributeRegionValueImport {
public:
  /// A null value is the library's null-object assertion.
  AttributeRegionValueImport(std::string name, AttributeValuePtr value);

  const std::string& getName() const { return name_; }
  const AttributeValuePtr& getValue() const { return value_; }
  AttributeRegionValueType getValueType() const { return value_->getType(); }

private:
  std::string name_;
  AttributeValuePtr value_;
};

using AttributeRegionValueImportPtr = std::shared_ptr<AttributeRegionValueImport>;

}  // namespace tavri::ms::io
