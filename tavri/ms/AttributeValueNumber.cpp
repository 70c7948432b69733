#include "tavri/ms/AttributeValueNumber.h"

#include <boost/optional/bad_optional_access.hpp>

#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"

namespace tavri::ms {

namespace {

double attributeValueNumberParse(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0.0;
  // Every character must be used: a trailing blank fails too.
  if (!(in >> value) || in.peek() != std::istringstream::traits_type::eof()) throw boost::bad_optional_access();
  return value;
}

}  // namespace

AttributeValueNumber::AttributeValueNumber(const std::string& text) : value_(attributeValueNumberParse(text)) {}

AttributeValueNumber::AttributeValueNumber(FromRawData, const std::string& rawData) {
  if (rawData.size() < 8) {
    throw InvalidParameterException("The raw data of a number needs 8 bytes, not " + std::to_string(rawData.size()));
  }
  std::uint64_t bits = 0;
  for (int index = 7; index >= 0; --index) bits = (bits << 8) | static_cast<unsigned char>(rawData[index]);
  std::memcpy(&value_, &bits, sizeof value_);
}

AttributeValueNumber::AttributeValueNumber(const AttributeValuePtr& other) {
  TAVRI_ASSERT_NOT_NULL(other);
  value_ = attributeValueNumberParse(other->toString());
}

std::string AttributeValueNumber::toString() const {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(15);
  text << value_;
  return text.str();
}

std::string AttributeValueNumber::toRawData() const {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value_, sizeof bits);
  std::string raw(8, '\0');
  for (std::size_t index = 0; index < 8; ++index) raw[index] = static_cast<char>((bits >> (8 * index)) & 0xFFu);
  return raw;
}

}  // namespace tavri::ms
