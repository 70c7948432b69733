#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tavri/ms/io/CompactJsonTree.h"

namespace tavri::ms::io {
namespace {

// Names and texts in brackets, members indented below their value.
void compactJsonDump(const boost::property_tree::ptree& tree, const std::string& indent, std::ostringstream& out) {
  for (const auto& [name, member] : tree) {
    out << indent << "[" << name << "] [" << member.data() << "]\n";
    compactJsonDump(member, indent + "  ", out);
  }
}

void compactJsonDump(const CompactJsonTree& tree, CompactJsonTree::Node node, const std::string& indent,
                     std::ostringstream& out) {
  for (auto member = tree.first(node); member != CompactJsonTree::kNone; member = tree.next(member)) {
    out << indent << "[" << tree.name(member) << "] [" << tree.text(member) << "]\n";
    compactJsonDump(tree, member, indent + "  ", out);
  }
}

std::string compactJsonOfPropertyTree(const std::string& text) {
  std::istringstream in(text);
  boost::property_tree::ptree tree;
  boost::property_tree::read_json(in, tree);
  std::ostringstream out;
  out << "[" << tree.data() << "]\n";
  compactJsonDump(tree, "", out);
  return out.str();
}

std::string compactJsonOfCompactTree(const std::string& text) {
  const CompactJsonTree tree = CompactJsonTree::parse(text, 0);
  std::ostringstream out;
  out << "[" << tree.text(tree.root()) << "]\n";
  compactJsonDump(tree, tree.root(), "", out);
  return out.str();
}

struct CompactJsonTreeCase {
  const char* name;
  const char* text;
};

void PrintTo(const CompactJsonTreeCase& param, std::ostream* out) { *out << param.name; }

std::string compactJsonCaseName(const testing::TestParamInfo<CompactJsonTreeCase>& info) { return info.param.name; }

class CompactJsonTreeDocuments : public testing::TestWithParam<CompactJsonTreeCase> {};

// The property tree's reader is the measure: every document reads into the same names, texts and order.
TEST_P(CompactJsonTreeDocuments, ReadsAsThePropertyTreeDoes) {
  const std::string text = GetParam().text;
  const std::string expected = compactJsonOfPropertyTree(text);
  EXPECT_EQ(compactJsonOfCompactTree(text), expected);
}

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
        CompactJsonTreeCase{"Numbers", R"({"n": [0, 12, -0.5, 1E+2, 3e-1]})"}),
    compactJsonCaseName);

TEST(CompactJsonTree, FindsTheFirstMemberOfAName) {
  const CompactJsonTree tree =
      CompactJsonTree::parse(R"({"twice": "first", "other": [1, 2, 3], "twice": "second"})", 0);
  const auto twice = tree.find(tree.root(), "twice");
  ASSERT_NE(twice, CompactJsonTree::kNone);
  EXPECT_EQ(tree.text(twice), "first");
  EXPECT_EQ(tree.size(tree.find(tree.root(), "other")), 3u);
  EXPECT_EQ(tree.size(tree.root()), 3u);
  EXPECT_EQ(tree.find(tree.root(), "missing"), CompactJsonTree::kNone);
  EXPECT_EQ(tree.find(tree.find(tree.root(), "other"), ""), tree.first(tree.find(tree.root(), "other")));
}

class CompactJsonTreeErrors : public testing::TestWithParam<CompactJsonTreeCase> {};

TEST_P(CompactJsonTreeErrors, RefusesAsThePropertyTreeDoes) {
  const std::string text = GetParam().text;
  std::string expected;
  try {
    compactJsonOfPropertyTree(text);
  } catch (const boost::property_tree::json_parser_error& error) {
    expected = error.what();
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_THAT([&] { CompactJsonTree::parse(text, 0); },
              testing::ThrowsMessage<boost::property_tree::json_parser_error>(testing::StrEq(expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CompactJsonTreeErrors,
    testing::Values(CompactJsonTreeCase{"Empty", ""}, CompactJsonTreeCase{"Unclosed", "{"},
                    CompactJsonTreeCase{"TrailingComma", "{\"a\": 1,\n}"}, CompactJsonTreeCase{"MissingComma", "[1 2]"},
                    CompactJsonTreeCase{"MissingColon", "{\"a\" 1}"}, CompactJsonTreeCase{"Trailing", "{} trailing"},
                    CompactJsonTreeCase{"BadEscape", "\"\\x\""}, CompactJsonTreeCase{"LoneSurrogate", "\"\\ud83d\""},
                    CompactJsonTreeCase{"LeadingZero", "[01]"}, CompactJsonTreeCase{"BadLiteral", "{\"a\": tru}"},
                    CompactJsonTreeCase{"BadUtf8", "\"\xff\""}),
    compactJsonCaseName);

}  // namespace
}  // namespace tavri::ms::io
