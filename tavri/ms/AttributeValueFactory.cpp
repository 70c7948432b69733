/*
 * Creates typed attribute values from text, from raw data or from a storage object's time stamp,
 * and converts a value from one type to another. The requested type picks the class, whose
 * constructor does the parsing, so a malformed input surfaces as that constructor's exception.
 * Conversion works through text forms: it writes the old value as a text the target class can read
 * and builds the new value from it.
 */
#include "tavri/ms/AttributeValueFactory.h"

#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeValueBoolean.h"
#include "tavri/ms/AttributeValueDateTime.h"
#include "tavri/ms/AttributeValueNumber.h"
#include "tavri/ms/AttributeValueString.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

namespace {

// Values of other classes go through the number class's own conversion. A NaN returned here is not
// greater than 0.0, so the conversion to BOOL turns it into false.
double attributeValueFactoryNumberOf(const AttributeValuePtr& value) {
  // The text form of NaN does not parse back: take the number itself where there is one.
  if (const auto* number = dynamic_cast<const AttributeValueNumber*>(value.get())) return number->getValue();
  return AttributeValueNumber(value).getValue();
}

}  // namespace

AttributeValuePtr createAttributeValue(AttributeRegionValueType type, const std::string& text) {
  switch (type) {
    case AttributeRegionValueType::STRING: return std::make_shared<AttributeValueString>(text);
    case AttributeRegionValueType::NUMBER: return std::make_shared<AttributeValueNumber>(text);
    case AttributeRegionValueType::BOOL: return std::make_shared<AttributeValueBoolean>(text);
    case AttributeRegionValueType::DATETIME: return std::make_shared<AttributeValueDateTime>(text);
  }
  // Only a type number without an enumerator gets here, for example one read from stored data and
  // cast.
  throw std::runtime_error("Unknown type creator.");
}

AttributeValuePtr createAttributeValueFromRawData(AttributeRegionValueType type, const std::string& rawData) {
  switch (type) {
    case AttributeRegionValueType::STRING: return std::make_shared<AttributeValueString>(fromRawData, rawData);
    case AttributeRegionValueType::NUMBER: return std::make_shared<AttributeValueNumber>(fromRawData, rawData);
    case AttributeRegionValueType::BOOL: return std::make_shared<AttributeValueBoolean>(fromRawData, rawData);
    case AttributeRegionValueType::DATETIME: return std::make_shared<AttributeValueDateTime>(fromRawData, rawData);
  }
  throw std::runtime_error("Unknown type creator.");
}

// Without a stamp the value is the current local time, so two calls for such an object can differ.
// A stamp "17-03-15 10:22:33" is parsed as "2017-03-15 10:22:33"; one without a time of day throws
// std::out_of_range.
AttributeValuePtr createDateAttributeValue(const std::shared_ptr<StorageObject>& object) {
  TAVRI_ASSERT_NOT_NULL(object);
  const std::string date = object->getMetaValue("Date");
  if (date.empty()) return std::make_shared<AttributeValueDateTime>();
  // Time stamps carry a two-digit year.
  return std::make_shared<AttributeValueDateTime>("20" + date);
}

// The caller's fromType selects the branch and is not compared with value->getType(), so it has to
// describe the value passed in. Equal types are an assertion in every branch, so callers must
// leave out conversions that change nothing.
AttributeValuePtr convertAttributeValue(const AttributeValuePtr& value, AttributeRegionValueType fromType,
                                        AttributeRegionValueType toType) {
  TAVRI_ASSERT_NOT_NULL(value);
  if (fromType == AttributeRegionValueType::STRING) {
    TAVRI_ASSERT(toType != AttributeRegionValueType::STRING, "Converting into same type not allowed.");
    // The three targets read the user's text under their own rules: "true" converts to BOOL, but
    // fails as DATETIME because no blank and time follow.
    if (toType == AttributeRegionValueType::NUMBER) return std::make_shared<AttributeValueNumber>(value->toString());
    if (toType == AttributeRegionValueType::BOOL) return std::make_shared<AttributeValueBoolean>(value->toString());
    if (toType == AttributeRegionValueType::DATETIME) return std::make_shared<AttributeValueDateTime>(value->toString());
    TAVRI_FAIL("Uncovered case conversion");
  }
  if (fromType == AttributeRegionValueType::NUMBER) {
    TAVRI_ASSERT(toType != AttributeRegionValueType::NUMBER, "Converting into same type not allowed.");
    if (toType == AttributeRegionValueType::BOOL) {
      // Positive numbers count as true: 0.5 gives "true", while 0 and -2 give "false".
      return std::make_shared<AttributeValueBoolean>(attributeValueFactoryNumberOf(value) > 0.0 ? "true" : "false");
    }
    // NUMBER converts to BOOL only; STRING and DATETIME as targets end here.
    TAVRI_FAIL("Case is not covered.");
  }
  if (fromType == AttributeRegionValueType::BOOL) {
    TAVRI_ASSERT(toType != AttributeRegionValueType::BOOL, "Converting into same type not allowed.");
    if (toType == AttributeRegionValueType::NUMBER) {
      // The value is read again as a truth value from its text, then written as "1" or "0" for the
      // number parser.
      return std::make_shared<AttributeValueNumber>(AttributeValueBoolean(value).getValue() ? "1" : "0");
    }
    // BOOL converts to NUMBER only; STRING and DATETIME as targets end here.
    TAVRI_FAIL("Case is not covered.");
  }
  if (fromType == AttributeRegionValueType::DATETIME) {
    TAVRI_ASSERT(toType != AttributeRegionValueType::DATETIME, "Converting into same type not allowed.");
    // A date has no form in the other types: the target fails on an empty text.
    return createAttributeValue(toType, std::string());
  }
  // The branches above cover the four enumerators, so this is for a fromType number outside them.
  TAVRI_FAIL("Case is not covered.");
}

}  // namespace tavri::ms
