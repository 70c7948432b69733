/*
 * Checks that a name loses its surrounding white space when it is built, that text made of nothing
 * else is refused, and that the trimmed text is what gets compared, joined and streamed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tavri/ms/ObjectName.h"

namespace tavri::ms {
namespace {

TEST(ObjectName, TrimsAndRefusesBlankNames) {
  EXPECT_EQ(ObjectName("  A  ").toString(), "A");
  EXPECT_EQ(ObjectName(std::string("\tTumour 1\n")).toString(), "Tumour 1");
  for (const char* blank : {"", "   ", "\t\n"}) {
    // The message has to carry both the source path and the text of the failed condition, so
    // renaming the member or moving the check breaks this test.
    EXPECT_THAT([&] { ObjectName{blank}; },
                testing::ThrowsMessage<std::runtime_error>(AllOf(testing::HasSubstr("tavri/ms/ObjectName"),
                                                                 testing::HasSubstr(": Invalid name (!name_.empty())"))))
        << '"' << blank << '"';
    EXPECT_FALSE(ObjectName::isValid(blank));
  }
  EXPECT_TRUE(ObjectName::isValid(" A "));
}

TEST(ObjectName, ComparesAndJoinsTexts) {
  EXPECT_EQ(ObjectName("a"), ObjectName(" a"));
  EXPECT_NE(ObjectName("a"), ObjectName("A"));
  EXPECT_EQ(ObjectName("Kidney") + "/x", "Kidney/x");
  EXPECT_EQ(std::string("Data/") + ObjectName("Kidney"), "Data/Kidney");
  std::ostringstream out;
  out << ObjectName(" B ");
  EXPECT_EQ(out.str(), "B");
}

}  // namespace
}  // namespace tavri::ms
