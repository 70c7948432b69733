/*
 * Checks how string, number, bool and datetime attribute values are parsed, printed, turned into
 * raw data and converted into each other, down to the error texts for bad input. Tables of cases
 * drive the parameterized tests, and a row's name becomes the end of its test's name. Separate
 * tests cover what a table of texts cannot hold: raw bytes, a fixed clock, a NaN. Values come from
 * the two factories or straight from the constructors and are read back through toString,
 * toRawData and getValue. The last test covers the name tables and the numbers behind the flags.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/AttributeNameTables.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeValueBoolean.h"
#include "tavri/ms/AttributeValueDateTime.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueNumber.h"
#include "tavri/ms/AttributeValueString.h"
#include "tests/support/FixedLocalTime.h"

namespace tavri::ms {
namespace {

using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;

using Type = AttributeRegionValueType;

// Shared by the parse table and the conversion table, because a conversion that has to parse a
// text fails with the same message as the parse itself. The parse test compares it whole, so a
// changed wording breaks both tables.
const char kAttributeValueParseFailure[] = "Attempted to access the value of an uninitialized optional object.";

// An empty expected text marks a failing row, so a value that really prints as an empty text
// cannot be a row here; that case is tested through the raw data further down.
struct AttributeTextCase {
  const char* name;
  Type type;
  std::string text;
  std::string expected;  // the text form read back; empty: the parse fails
};

class AttributeValueTexts : public testing::TestWithParam<AttributeTextCase> {};

TEST_P(AttributeValueTexts, ParseAndPrintAsTheirTypeSays) {
  const auto& param = GetParam();
  if (param.expected.empty()) {
    // The call is wrapped in a lambda because ThrowsMessage has to run it itself to catch the
    // exception. Classes derived from std::logic_error match too, but the message must be equal as
    // a whole.
    EXPECT_THAT([&] { createAttributeValue(param.type, param.text); },
                ThrowsMessage<std::logic_error>(StrEq(kAttributeValueParseFailure)));
    return;
  }
  const auto value = createAttributeValue(param.type, param.text);
  EXPECT_EQ(value->getType(), param.type);
  EXPECT_EQ(value->toString(), param.expected);
}

// Numbers print with at most 15 significant digits, so 0.33333333333333331 comes back with 15
// threes. A leading blank is accepted, a trailing one is not. Bool takes the words true and false
// in any mix of capitals, but neither 1 nor yes. The midnight row shows that a written time of
// 00:00:00 counts as a time, while a bare date is refused in the date error table; the monthName
// row shows missing seconds read as 00.
INSTANTIATE_TEST_SUITE_P(
    AttributeValue, AttributeValueTexts,
    testing::Values(AttributeTextCase{"numberLeadingBlank", Type::NUMBER, " 12.5", "12.5"},
                    AttributeTextCase{"numberExponent", Type::NUMBER, "1e3", "1000"},
                    AttributeTextCase{"numberSmall", Type::NUMBER, "2.5e-7", "2.5e-07"},
                    AttributeTextCase{"numberFifteenDigits", Type::NUMBER, "0.33333333333333331", "0.333333333333333"},
                    AttributeTextCase{"numberTrailingBlank", Type::NUMBER, "12.5 ", ""},
                    AttributeTextCase{"numberEmpty", Type::NUMBER, "", ""},
                    AttributeTextCase{"numberLetters", Type::NUMBER, "abc", ""},
                    AttributeTextCase{"numberHexadecimal", Type::NUMBER, "0x10", ""},
                    AttributeTextCase{"boolCapitals", Type::BOOL, "TRUE", "true"},
                    AttributeTextCase{"boolMixed", Type::BOOL, "False", "false"},
                    AttributeTextCase{"boolDigit", Type::BOOL, "1", ""},
                    AttributeTextCase{"boolYes", Type::BOOL, "yes", ""},
                    AttributeTextCase{"boolEmpty", Type::BOOL, "", ""},
                    AttributeTextCase{"boolTrailingBlank", Type::BOOL, "true ", ""},
                    AttributeTextCase{"text", Type::STRING, " as typed ", " as typed "},
                    AttributeTextCase{"midnight", Type::DATETIME, "2017-03-15 00:00:00", "2017-03-15 00:00:00"},
                    AttributeTextCase{"monthName", Type::DATETIME, "2017-Mar-15 10:22", "2017-03-15 10:22:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributeValue, NumbersKeepEveryBitOnlyInTheirRawForm) {
  // The double nearest to 0.1 is not exactly 0.1; printing 15 digits hides the difference.
  EXPECT_EQ(AttributeValueNumber("0.1").toString(), "0.1");
  EXPECT_EQ(AttributeValueNumber().toString(), "0");

  // 1/3 through the text form is rounded to 15 digits; through the raw form it is exact.
  const double exact = 1.0 / 3.0;
  std::string raw(8, '\0');
  std::memcpy(&raw[0], &exact, 8);  // the test machine is little-endian
  const AttributeValueNumber fromRaw(fromRawData, raw);
  EXPECT_EQ(fromRaw.getValue(), exact);
  EXPECT_EQ(fromRaw.toRawData(), raw);
  // The printed text is about 3.3e-16 short of 1/3, several steps of a double at that size, so
  // parsing it gives a different number. The next check shows that the loss happens once: printing
  // the parsed number again gives the same text.
  EXPECT_NE(AttributeValueNumber(fromRaw.toString()).getValue(), exact);
  EXPECT_EQ(AttributeValueNumber(fromRaw.toString()).toString(), "0.333333333333333");

  // 1.0 has the bits 0x3FF0000000000000, stored lowest byte first. The length 8 must be given,
  // since the string would otherwise end at the first zero byte.
  EXPECT_EQ(AttributeValueNumber("1").toRawData(), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
  // Only the first 8 of the 13 bytes are read, the rest is ignored. The literal is split in two
  // because the e of "extra" is a hexadecimal digit and would become part of the escape \x3F.
  EXPECT_EQ(AttributeValueNumber(fromRawData, std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F" "extra", 13)).getValue(), 1.0);
  EXPECT_THAT([] { AttributeValueNumber(fromRawData, std::string("\x00\x00\xF0\x3F", 4)); },
              ThrowsMessage<InvalidParameterException>(StrEq("The raw data of a number needs 8 bytes, not 4")));
}

TEST(AttributeValue, TextsAndTruthValuesHaveTheirTextAsRawForm) {
  // The same empty text is refused when it is parsed and accepted as raw data, so a string value
  // can be empty only by way of its raw form.
  EXPECT_THAT([] { createAttributeValue(Type::STRING, ""); },
              ThrowsMessage<std::runtime_error>(StrEq("Empty string is not allowed.")));
  EXPECT_EQ(createAttributeValueFromRawData(Type::STRING, "")->toString(), "");
  // The zero byte in the middle must survive both ways; code that treated the raw data as a C
  // string would return just "a".
  EXPECT_EQ(createAttributeValueFromRawData(Type::STRING, std::string("a\0b", 3))->toRawData(), std::string("a\0b", 3));
  // The raw form of a bool is written anew from the truth value, not kept as it came in: "True"
  // goes in, "true" comes out.
  EXPECT_EQ(createAttributeValueFromRawData(Type::BOOL, "True")->toRawData(), "true");
  const auto number = createAttributeValue(Type::NUMBER, "12");
  // The constructors that take another value work across types: the number gives its text, and the
  // string below is read as a bool regardless of capitals.
  EXPECT_EQ(AttributeValueString(number).toString(), "12");
  EXPECT_TRUE(AttributeValueBoolean(createAttributeValue(Type::STRING, "TRUE")).getValue());
}

TEST(AttributeValue, DatesKeepFractionsOnlyInTheirRawForm) {
  const auto value = createAttributeValue(Type::DATETIME, "2017-03-15 10:22:33.25");
  EXPECT_EQ(value->toString(), "2017-03-15 10:22:33");
  // The fraction .25 is written with six digits, as 250000. A value in whole seconds has no
  // fraction part at all, as the clock check below shows.
  EXPECT_EQ(value->toRawData(), "20170315T102233.250000");
  EXPECT_EQ(createAttributeValueFromRawData(Type::DATETIME, "20170315T102233")->toString(), "2017-03-15 10:22:33");
  EXPECT_EQ(createAttributeValueFromRawData(Type::DATETIME, "20170315T102233.250000")->toRawData(),
            "20170315T102233.250000");
  // Must be alive before the default constructor runs, as that takes the current time; the
  // expected text holds only while the clock is fixed.
  const test::FixedLocalTime clock;
  EXPECT_EQ(AttributeValueDateTime().toRawData(), "20260305T070809") << "now, in whole seconds";
}

// Holds a callable instead of a text because the rows use three different constructors: from text,
// from raw data and from another value.
struct AttributeDateErrorCase {
  const char* name;
  std::function<void()> parse;
  const char* text;
};

class AttributeValueDateErrors : public testing::TestWithParam<AttributeDateErrorCase> {};

// The errors have different types, so they are caught as std::exception, and only a part of the
// message is compared because the rows do not spell out the whole text.
TEST_P(AttributeValueDateErrors, AreTheDateLibrarysOrOutOfRange) {
  EXPECT_THAT(GetParam().parse, ThrowsMessage<std::exception>(HasSubstr(GetParam().text)));
}

// Day 32 fails the plain range 1..31, while 30 February passes it and fails only against the
// length of that month, hence the two messages. A blank after the date does not count as a time,
// nor does the bare T of the raw form.
INSTANTIATE_TEST_SUITE_P(
    AttributeValue, AttributeValueDateErrors,
    testing::Values(
        AttributeDateErrorCase{"noTime", [] { AttributeValueDateTime("2017-03-15"); }, "has no time of day"},
        AttributeDateErrorCase{"blankOnly", [] { AttributeValueDateTime("2017-03-15 "); }, "has no time of day"},
        AttributeDateErrorCase{"noIsoTime", [] { AttributeValueDateTime(fromRawData, "20170315T"); },
                               "has no time of day"},
        AttributeDateErrorCase{"thirtiethOfFebruary", [] { AttributeValueDateTime("2017-02-30 10:00:00"); },
                               "Day of month is not valid for year"},
        AttributeDateErrorCase{"month13", [] { AttributeValueDateTime("2017-13-01 10:00:00"); },
                               "Month number is out of range 1..12"},
        AttributeDateErrorCase{"day32", [] { AttributeValueDateTime("2017-01-32 10:00:00"); },
                               "Day of month value is out of range 1..31"},
        AttributeDateErrorCase{"year1300", [] { AttributeValueDateTime("1300-01-01 10:00:00"); },
                               "Year is out of valid range: 1400.."},
        AttributeDateErrorCase{"fromNumber",
                               [] { AttributeValueDateTime(createAttributeValue(Type::NUMBER, "1")); },
                               ": Attribute value datetime can only be constructed from string. (stringType)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributeValue, FactoriesRefuseUnknownTypes) {
  // Neither 4 nor -1 is the number of a type. The text factory and the raw data factory must both
  // throw here instead of returning an empty pointer.
  EXPECT_THAT([] { createAttributeValue(static_cast<Type>(4), "x"); },
              ThrowsMessage<std::runtime_error>(StrEq("Unknown type creator.")));
  EXPECT_THAT([] { createAttributeValueFromRawData(static_cast<Type>(-1), "x"); },
              ThrowsMessage<std::runtime_error>(StrEq("Unknown type creator.")));
}

struct AttributeConversionCase {
  const char* name;
  Type from;
  std::string text;
  Type to;
  std::string expected;  // the converted value's text, or a part of the error's text
  // A flag of its own is needed here, unlike in the parse table, because a failing row uses the
  // expected text for its message.
  bool fails;
};

class AttributeValueConversions : public testing::TestWithParam<AttributeConversionCase> {};

TEST_P(AttributeValueConversions, FollowTheConversionTable) {
  const auto& param = GetParam();
  // Made outside the checked lambda, so that a source text that does not parse fails the test
  // instead of passing for a conversion error.
  const auto value = createAttributeValue(param.from, param.text);
  if (param.fails) {
    EXPECT_THAT([&] { convertAttributeValue(value, param.from, param.to); },
                ThrowsMessage<std::exception>(HasSubstr(param.expected)));
    return;
  }
  const auto converted = convertAttributeValue(value, param.from, param.to);
  EXPECT_EQ(converted->getType(), param.to);
  EXPECT_EQ(converted->toString(), param.expected);
}

// A number is true only above zero: 0.5 gives true, -1 gives false, so neither rounding nor a test
// for non-zero would do. Texts convert by being parsed as the target type. The datetime rows fail
// with the messages of the parsers, the pairs without a rule with "Case is not covered.", and a
// target that is no type at all with a third text.
INSTANTIATE_TEST_SUITE_P(
    AttributeValue, AttributeValueConversions,
    testing::Values(
        AttributeConversionCase{"zeroIsFalse", Type::NUMBER, "0", Type::BOOL, "false", false},
        AttributeConversionCase{"negativeIsFalse", Type::NUMBER, "-1", Type::BOOL, "false", false},
        AttributeConversionCase{"halfIsTrue", Type::NUMBER, "0.5", Type::BOOL, "true", false},
        AttributeConversionCase{"trueIsOne", Type::BOOL, "true", Type::NUMBER, "1", false},
        AttributeConversionCase{"falseIsZero", Type::BOOL, "false", Type::NUMBER, "0", false},
        AttributeConversionCase{"textToBool", Type::STRING, "True", Type::BOOL, "true", false},
        AttributeConversionCase{"textToNumber", Type::STRING, "12", Type::NUMBER, "12", false},
        AttributeConversionCase{"textToDate", Type::STRING, "2017-03-15 10:00:00", Type::DATETIME,
                                "2017-03-15 10:00:00", false},
        AttributeConversionCase{"lettersToNumber", Type::STRING, "abc", Type::NUMBER, kAttributeValueParseFailure,
                                true},
        AttributeConversionCase{"dateToNumber", Type::DATETIME, "2017-03-15 10:00:00", Type::NUMBER,
                                kAttributeValueParseFailure, true},
        AttributeConversionCase{"dateToBool", Type::DATETIME, "2017-03-15 10:00:00", Type::BOOL,
                                kAttributeValueParseFailure, true},
        AttributeConversionCase{"dateToText", Type::DATETIME, "2017-03-15 10:00:00", Type::STRING,
                                "Empty string is not allowed.", true},
        AttributeConversionCase{"numberToNumber", Type::NUMBER, "1", Type::NUMBER,
                                ": Converting into same type not allowed. (toType != AttributeRegionValueType::NUMBER)",
                                true},
        AttributeConversionCase{"textToText", Type::STRING, "a", Type::STRING,
                                ": Converting into same type not allowed. (toType != AttributeRegionValueType::STRING)",
                                true},
        AttributeConversionCase{"numberToDate", Type::NUMBER, "1", Type::DATETIME, ": Case is not covered. (false)", true},
        AttributeConversionCase{"boolToText", Type::BOOL, "true", Type::STRING, ": Case is not covered. (false)", true},
        AttributeConversionCase{"textToUnknown", Type::STRING, "a", static_cast<Type>(9),
                                ": Uncovered case conversion (false)", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributeValue, NotANumberConvertsToFalse) {
  std::string raw(8, '\0');
  const double quietNan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(&raw[0], &quietNan, 8);
  // The NaN is put in through the raw bytes, so the test does not depend on a number parser
  // accepting "nan".
  const auto value = std::make_shared<AttributeValueNumber>(fromRawData, raw);
  ASSERT_TRUE(std::isnan(value->getValue()));
  // A NaN compares false with everything, so "greater than zero" gives false; a test for "not
  // equal to zero" would give true.
  EXPECT_EQ(convertAttributeValue(value, Type::NUMBER, Type::BOOL)->toString(), "false");
}

TEST(AttributeValue, TypesAndFlagsHaveNames) {
  const AttributeNameTables tables;
  EXPECT_EQ(tables.getTypeName(Type::DATETIME), "datetime");
  EXPECT_EQ(tables.getTypeName(static_cast<Type>(7)), "unknown");
  EXPECT_EQ(tables.getType("bool"), Type::BOOL);
  EXPECT_EQ(tables.getType("String"), Type::STRING) << "names are case-sensitive: unknown gives 0";
  EXPECT_EQ(tables.getFlag("INHERITABLE"), 128);
  // An unknown flag name gives 0, the same number as NO_FLAGS, so a caller cannot tell the two
  // apart by the result.
  EXPECT_EQ(tables.getFlag("inheritable"), 0);
  // 1 is among the flags listed by getAllAttributeFlags, yet it has no name in the table.
  EXPECT_EQ(tables.getFlagName(1), "unknown");
  EXPECT_EQ(tables.getFlagName(0), "NO_FLAGS");
  EXPECT_EQ(tables.getFlagName(512), "PREDEFINED");

  EXPECT_EQ(attributeValueTypeToString(Type::BOOL), "true / false");
  EXPECT_EQ(attributeValueTypeToString(Type::STRING), "Text");
  // An unknown type gives an empty text here, but "unknown" from getTypeName above.
  EXPECT_EQ(attributeValueTypeToString(static_cast<Type>(5)), "");
  EXPECT_EQ(getAllAttributeValueTypes(),
            (std::vector<Type>{Type::STRING, Type::NUMBER, Type::BOOL, Type::DATETIME}));

  // One flag for each of 32 bits, lowest first, so index 7 is 2^7 = 128. The cast on the last one
  // makes the comparison unsigned, whatever the sign of the flag's own type.
  const auto flags = getAllAttributeFlags();
  ASSERT_EQ(flags.size(), 32u);
  EXPECT_EQ(flags.front(), 1);
  EXPECT_EQ(flags[7], INHERITABLE);
  EXPECT_EQ(static_cast<std::uint32_t>(flags.back()), 0x80000000u);
  // VALUE_EDITABLE, NAME_EDITABLE, TYPE_EDITABLE, COLUMN_VISIBLE, DELETEABLE, INHERITABLE,
  // REGIONABLE: 2 + 4 + 8 + 32 + 64 + 128 + 256.
  EXPECT_EQ(kDefaultAttributeFlags, 494);
}

}  // namespace
}  // namespace tavri::ms
