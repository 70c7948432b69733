/*
 * Checks that escaping replaces <, >, & and the double quote and leaves other text alone,
 * apostrophes and UTF-8 bytes included, both as a returned string and appended to an existing one.
 */
#include <gtest/gtest.h>

#include <string>

#include "tavri/utils/XmlEscape.h"

namespace tavri::utils {
namespace {

struct XmlEscapeCase {
  const char* name;
  std::string text;
  std::string escaped;
};

class EscapeXml : public testing::TestWithParam<XmlEscapeCase> {};

TEST_P(EscapeXml, WritesTheFourSpecialCharactersAsEntities) {
  EXPECT_EQ(escapeXml(GetParam().text), GetParam().escaped);
  // Starts with text of its own, to show that appending keeps what is there.
  std::string appended = "x";
  appendEscapedXml(appended, GetParam().text);
  EXPECT_EQ(appended, "x" + GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeXml,
    testing::Values(XmlEscapeCase{"Plain", "Kidney 7.5 'a' \xc3\xa4", "Kidney 7.5 'a' \xc3\xa4"},
                    XmlEscapeCase{"Empty", "", ""},
                    XmlEscapeCase{"Special", "<b>&\"", "&lt;b&gt;&amp;&quot;"},
                    // An entity already in the text is escaped again: the text shows as given.
                    XmlEscapeCase{"Entity", "&amp;", "&amp;amp;"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::utils
