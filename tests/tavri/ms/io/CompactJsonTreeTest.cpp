/*
 * Holds CompactJsonTree to the behaviour of Boost's property tree reader. Valid documents are read
 * by both, each tree is dumped in the same line format, and the two dumps must be equal. For
 * malformed documents both must throw a json_parser_error with the same message, line number
 * included. Further tests fix what has no counterpart in that comparison: lookup by name, the
 * limits on bytes and nesting, and texts and numbers that are refused on top of what Boost
 * refuses.
 */
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "tavri/ms/io/CompactJsonTree.h"

namespace tavri::ms::io {
namespace {

// Names and texts in brackets, members indented below their value.
void compactJsonDump(const boost::property_tree::ptree& tree, const std::string& indent, std::ostringstream& out) {
  // Iterates in document order and keeps repeated names apart. The array in {"a": [1]} gives "[a]
  // []" and below it, indented by two blanks, "[] [1]".
  for (const auto& [name, member] : tree) {
    out << indent << "[" << name << "] [" << member.data() << "]\n";
    compactJsonDump(member, indent + "  ", out);
  }
}

// Walks the members as a chain from first() through next() until kNone, which a value without
// members returns at once. The format must stay the same as in the overload above, or every
// comparison fails.
void compactJsonDump(const CompactJsonTree& tree, CompactJsonTree::Node node, const std::string& indent,
                     std::ostringstream& out) {
  for (auto member = tree.first(node); member != CompactJsonTree::kNone; member = tree.next(member)) {
    out << indent << "[" << tree.name(member) << "] [" << tree.text(member) << "]\n";
    compactJsonDump(tree, member, indent + "  ", out);
  }
}

// Lets the json_parser_error of read_json through, which the error tests catch to learn the
// expected message. The root has no name, so only its text is written; for a document that is a
// single text this line is the whole content.
std::string compactJsonOfPropertyTree(const std::string& text) {
  std::istringstream in(text);
  boost::property_tree::ptree tree;
  boost::property_tree::read_json(in, tree);
  std::ostringstream out;
  out << "[" << tree.data() << "]\n";
  compactJsonDump(tree, "", out);
  return out.str();
}

// Limits no document of these tests reaches.
const CompactJsonTree::Limits kCompactJsonWide{1000, std::uint64_t{1} << 30};

// Malformed text leaves as an exception from read(), while exceeded limits come back as an
// outcome, which would fail the test here. Callers pass temporary strings and use the tree
// afterwards, so the tree must own its text.
CompactJsonTree compactJsonRead(const std::string& text) {
  CompactJsonTree tree;
  EXPECT_EQ(tree.read(text, kCompactJsonWide), CompactJsonTree::Outcome::kRead);
  return tree;
}

std::string compactJsonOfCompactTree(const std::string& text) {
  const CompactJsonTree tree = compactJsonRead(text);
  std::ostringstream out;
  out << "[" << tree.text(tree.root()) << "]\n";
  compactJsonDump(tree, tree.root(), "", out);
  return out.str();
}

// The text is a std::string because some documents contain NUL bytes, at which a plain character
// pointer would end. The name becomes part of the test name, so it must be unique within its suite
// and consist of letters, digits or underscores.
struct CompactJsonTreeCase {
  const char* name;
  std::string text;
};

// GoogleTest finds this by argument lookup and shows the case name in failures; without it the
// parameter would be printed as raw bytes.
void PrintTo(const CompactJsonTreeCase& param, std::ostream* out) { *out << param.name; }

std::string compactJsonCaseName(const testing::TestParamInfo<CompactJsonTreeCase>& info) { return info.param.name; }

class CompactJsonTreeDocuments : public testing::TestWithParam<CompactJsonTreeCase> {};

// The property tree's reader is the measure: every document reads into the same names, texts and order.
TEST_P(CompactJsonTreeDocuments, ReadsAsThePropertyTreeDoes) {
  const std::string text = GetParam().text;
  // A document that Boost itself refuses would throw here and fail the test, so only valid
  // documents belong in this suite.
  const std::string expected = compactJsonOfPropertyTree(text);
  EXPECT_EQ(compactJsonOfCompactTree(text), expected);
}

// The property tree keeps numbers and literals as written, such as -2.5e3 or null, so a reader
// that converted them would differ; the number of 30 digits would not even fit an integer type.
// The dump shows an empty array, an empty object and an empty text alike, so these cases cannot
// tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CompactJsonTreeDocuments,
    testing::Values(
        CompactJsonTreeCase{
            "RegionFile",
            R"({"version": "1", "data": {"regions": [{"polygons": {"p": ["1,2", "3.5,-4"]}}, {}], "attributes": {}}})"},
        CompactJsonTreeCase{"Nested",
                            R"({"a": {"b": [[], [[]], {}], "c": ""}, "d": [1, -2.5e3, true, false, null], )"
                            R"("": "empty name"})"},
        CompactJsonTreeCase{"Escapes",
                            R"({"escapes": "\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00 [{", "raw": "é ü"})"},
        CompactJsonTreeCase{"RepeatedNames",
                            R"({"twice": "first", "twice": "second", "x": {"twice": [1], "twice": {"y": 2}}})"},
        CompactJsonTreeCase{"TopLevelArray", R"(["top", "level", ["array"]])"},
        CompactJsonTreeCase{"TopLevelText", R"("a text alone")"},
        CompactJsonTreeCase{"ByteOrderMarkAndBlanks", "\xEF\xBB\xBF {\n\t\"bom\" : 1 \r\n}"},
        CompactJsonTreeCase{"Numbers", R"({"n": [0, 12, -0.5, 1E+2, 3e-1, -0, 123456789012345678901234567890]})"},
        // Texts decoded in place, each shorter than written: a NUL kept, a name beside its text.
        CompactJsonTreeCase{"DecodedInPlace", R"({"\u0041\n": "a\u0000b\\", "k": "\ud834\udd1e", "\/": ["\t", ""]})"},
        CompactJsonTreeCase{"Blanks", " \n\t[ 1 ,\r\n\"a\" ] \n\n"}),
    compactJsonCaseName);

TEST(CompactJsonTree, FindsTheFirstMemberOfAName) {
  const CompactJsonTree tree = compactJsonRead(R"({"twice": "first", "other": [1, 2, 3], "twice": "second"})");
  const auto twice = tree.find(tree.root(), "twice");
  ASSERT_NE(twice, CompactJsonTree::kNone);
  EXPECT_EQ(tree.text(twice), "first");
  // size() counts direct members only, and repeated names count separately: the root has three,
  // two of them "twice".
  EXPECT_EQ(tree.size(tree.find(tree.root(), "other")), 3u);
  EXPECT_EQ(tree.size(tree.root()), 3u);
  EXPECT_EQ(tree.find(tree.root(), "missing"), CompactJsonTree::kNone);
  EXPECT_EQ(tree.find(tree.find(tree.root(), "other"), ""), tree.first(tree.find(tree.root(), "other")));
}

// The limits are the nesting depth first, then the bytes. After a refused read the expected bytes
// are 0: the tree keeps nothing of the document.
struct CompactJsonTreeLimitsCase {
  const char* name;
  const char* text;
  CompactJsonTree::Limits limits;
  CompactJsonTree::Outcome outcome;
  std::uint64_t bytes;  // what the tree then holds
};

void PrintTo(const CompactJsonTreeLimitsCase& param, std::ostream* out) { *out << param.name; }

// Both limits are inclusive: 86 bytes are accepted at a limit of 86 and refused at 85. The case
// beyond the nesting limit would need 8 + 4 * 24 = 104 bytes of its 1000, so only its depth of 4
// against 3 can be the reason for the refusal.
class CompactJsonTreeLimits : public testing::TestWithParam<CompactJsonTreeLimitsCase> {};

TEST_P(CompactJsonTreeLimits, HoldNoMoreThanAllowed) {
  const auto& param = GetParam();
  CompactJsonTree tree;
  EXPECT_EQ(tree.read(param.text, param.limits), param.outcome);
  EXPECT_EQ(tree.bytes(), param.bytes);
}

using Outcome = CompactJsonTree::Outcome;

// A tree holds its text and 24 bytes a value: ["1,2", "3,4"] 14 + 3 * 24 bytes, "a" 3 + 24,
// [[{}]] 6 + 3 * 24, ["[[[{"] 8 + 2 * 24.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CompactJsonTreeLimits,
    testing::Values(CompactJsonTreeLimitsCase{"AtTheByteLimit", R"(["1,2", "3,4"])", {10, 86}, Outcome::kRead, 86},
                    CompactJsonTreeLimitsCase{"BeyondTheByteLimit", R"(["1,2", "3,4"])", {10, 85}, Outcome::kTooLarge, 0},
                    CompactJsonTreeLimitsCase{"TextAlone", R"("a")", {10, 27}, Outcome::kRead, 27},
                    CompactJsonTreeLimitsCase{"LimitBelowTheText", R"("a")", {10, 2}, Outcome::kTooLarge, 0},
                    CompactJsonTreeLimitsCase{"AtTheNestingLimit", "[[{}]]", {3, 78}, Outcome::kRead, 78},
                    CompactJsonTreeLimitsCase{"BeyondTheNestingLimit", "[[[{}]]]", {3, 1000}, Outcome::kTooDeep, 0},
                    CompactJsonTreeLimitsCase{"BracketsInATextDoNotNest", R"(["[[[{"])", {1, 56}, Outcome::kRead, 56}),
    [](const testing::TestParamInfo<CompactJsonTreeLimitsCase>& info) { return std::string(info.param.name); });

class CompactJsonTreeErrors : public testing::TestWithParam<CompactJsonTreeCase> {};

TEST_P(CompactJsonTreeErrors, RefusesAsThePropertyTreeDoes) {
  const std::string text = GetParam().text;
  std::string expected;
  try {
    compactJsonOfPropertyTree(text);
  } catch (const boost::property_tree::json_parser_error& error) {
    expected = error.what();
  }
  // Stays empty if Boost accepted the document; the test then stops here instead of comparing with
  // a message that does not exist.
  ASSERT_FALSE(expected.empty());
  // The whole message is compared, so both the reason and the line number must agree.
  EXPECT_THAT([&] { compactJsonRead(text); },
              testing::ThrowsMessage<boost::property_tree::json_parser_error>(testing::StrEq(expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CompactJsonTreeErrors,
    testing::Values(CompactJsonTreeCase{"Empty", ""}, CompactJsonTreeCase{"Unclosed", "{"},
                    CompactJsonTreeCase{"TrailingComma", "{\"a\": 1,\n}"}, CompactJsonTreeCase{"MissingComma", "[1 2]"},
                    CompactJsonTreeCase{"MissingColon", "{\"a\" 1}"}, CompactJsonTreeCase{"Trailing", "{} trailing"},
                    CompactJsonTreeCase{"BadEscape", "\"\\x\""}, CompactJsonTreeCase{"LoneSurrogate", "\"\\ud83d\""},
                    CompactJsonTreeCase{"LeadingZero", "[01]"}, CompactJsonTreeCase{"BadLiteral", "{\"a\": tru}"},
                    CompactJsonTreeCase{"BadUtf8", "\"\xff\""},
                    // The first error, on the line the property tree names.
                    CompactJsonTreeCase{"BlanksOnly", " \n\n "}, CompactJsonTreeCase{"ValueOnALaterLine", "[1,\n\n x]"},
                    CompactJsonTreeCase{"AfterEscapedLineFeeds", R"(["a\nb\nc", "d\n",)" "\n x]"},
                    CompactJsonTreeCase{"InsideATextWithEscapedLineFeeds", R"(["a\n\n\q"])"},
                    CompactJsonTreeCase{"GarbageOnALaterLine", "{}\n\n x"},
                    CompactJsonTreeCase{"MissingBrace", "{\"a\": 1\n \"b\": 2}"},
                    CompactJsonTreeCase{"KeyAfterComma", "{\"a\": 1, 2}"}, CompactJsonTreeCase{"EndAfterComma", "[1,\n"},
                    CompactJsonTreeCase{"Unterminated", "[\"abc"}, CompactJsonTreeCase{"EscapeAtTheEnd", "[\"abc\\"},
                    CompactJsonTreeCase{"ControlCharacter", "[\"a\tb\"]"},
                    CompactJsonTreeCase{"NulInAText", std::string("[\"a\0b\"]", 7)},
                    CompactJsonTreeCase{"NulAfterTheDocument", std::string("{} \0", 4)},
                    CompactJsonTreeCase{"NulForAValue", std::string("[\0]", 3)},
                    CompactJsonTreeCase{"BadHexDigit", R"("\u12g4")"},
                    CompactJsonTreeCase{"StrayLowSurrogate", "{\"a\":\n" R"("x\udc00"})"},
                    CompactJsonTreeCase{"StrayLowSurrogateInAName", R"({"\ude00": 1})"},
                    CompactJsonTreeCase{"HighSurrogateAtTheEnd", R"("\ud83d")"},
                    CompactJsonTreeCase{"HighSurrogateThenOtherEscape", R"("\ud83d\n")"},
                    CompactJsonTreeCase{"HighSurrogateThenNoLow", R"("\ud83d\u0041")"},
                    CompactJsonTreeCase{"MinusAlone", "[-]"}, CompactJsonTreeCase{"TwoMinus", "[--1]"},
                    CompactJsonTreeCase{"NoFraction", "[1.]"}, CompactJsonTreeCase{"NoExponent", "[1e+]"},
                    CompactJsonTreeCase{"BadNull", "[nul]"}, CompactJsonTreeCase{"BadFalse", "{\"a\": fals e}"},
                    CompactJsonTreeCase{"LiteralThenGarbage", "truex"}, CompactJsonTreeCase{"Letter", "[x]"}),
    compactJsonCaseName);

// Beyond what the property tree's reader let through: bytes that are not UTF-8 and numbers
// beyond the range of a double.
TEST(CompactJsonTree, RefusesTextsThatAreNotUtf8AndNumbersBeyondADouble) {
  // Turns the exception into its message and success into "no error", so that accepted and refused
  // texts can be checked in the same way.
  const auto refusal = [](const std::string& text) {
    try {
      compactJsonRead(text);
    } catch (const boost::property_tree::json_parser_error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  // Two bytes for U+0000, which UTF-8 writes in one.
  EXPECT_EQ(refusal("[\"\xC0\x80\"]"), "<unspecified file>(1): invalid code sequence");           // overlong
  EXPECT_EQ(refusal("[\n\"\xED\xA0\x80\"]"), "<unspecified file>(2): invalid code sequence");      // a surrogate
  // These bytes would be U+110000, the first value past the end of Unicode.
  EXPECT_EQ(refusal("[\"\xF4\x90\x80\x80\"]"), "<unspecified file>(1): invalid code sequence");   // beyond U+10FFFF
  // Only the complete mark of three bytes is skipped; two of them count as the start of a value.
  EXPECT_EQ(refusal("\xEF\xBB{}"), "<unspecified file>(1): expected value");                      // half a mark
  EXPECT_EQ(refusal("[1e400]"), "<unspecified file>(1): number too large");
  // About 1e310 without an exponent, while a double ends near 1.8e308: the size of the number
  // counts, not how it is written.
  EXPECT_EQ(refusal("[" + std::string(310, '9') + "]"), "<unspecified file>(1): number too large");
  // Too small for a double is no error, unlike too large, and a well-formed sequence of two bytes
  // passes.
  EXPECT_EQ(refusal("[1e-400, \"\xC3\xA9\"]"), "no error");
}

}  // namespace
}  // namespace tavri::ms::io
