/*
 * Parses truth values for all three constructors through one function, so text, raw data and
 * another value's text form obey the same rule.
 */
#include "tavri/ms/AttributeValueBoolean.h"

#include <boost/optional/bad_optional_access.hpp>

#include <ios>
#include <locale>
#include <sstream>

#include "tavri/Assert.h"

namespace tavri::ms {

namespace {

bool attributeValueBooleanParse(std::string text) {
  for (char& c : text) c = std::tolower(c, std::locale());
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  bool value = false;
  // The word must be followed by the end of the text: "TRUE" passes once lowered, while "truex"
  // and "true " leave characters over. "1" fails too, since boolalpha reads words only.
  if (!(in >> std::boolalpha >> value) || in.peek() != std::istringstream::traits_type::eof()) {
    throw boost::bad_optional_access();
  }
  return value;
}

}  // namespace

AttributeValueBoolean::AttributeValueBoolean(const std::string& text) : value_(attributeValueBooleanParse(text)) {}

AttributeValueBoolean::AttributeValueBoolean(FromRawData, const std::string& rawData)
    : value_(attributeValueBooleanParse(rawData)) {}

AttributeValueBoolean::AttributeValueBoolean(const AttributeValuePtr& other) {
  TAVRI_ASSERT_NOT_NULL(other);
  value_ = attributeValueBooleanParse(other->toString());
}

}  // namespace tavri::ms
