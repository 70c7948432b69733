#include "tavri/ms/AttributeValueString.h"

#include <stdexcept>

#include "tavri/Assert.h"

namespace tavri::ms {

AttributeValueString::AttributeValueString(const std::string& text) : text_(text) {
  if (text_.empty()) throw std::runtime_error("Empty string is not allowed.");
}

AttributeValueString::AttributeValueString(FromRawData, const std::string& rawData) : text_(rawData) {}

AttributeValueString::AttributeValueString(const AttributeValuePtr& other) {
  TAVRI_ASSERT_NOT_NULL(other);
  text_ = other->toString();
}

}  // namespace tavri::ms
