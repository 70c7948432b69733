/*
 * Pins down the exact texts of failed assertions, the exception hierarchy and the form of stack
 * traces. The assertion and exception tests run a throwing action through messageOf, which turns
 * the outcome into a string to compare; the stack trace tests write into a string stream and check
 * its lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tavri/Assert.h"
#include "tavri/DuplicatedAttributeException.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/StackTrace.h"

namespace tavri {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// TavriException is caught first and gives a fixed word instead of its text, so the result also
// tells which branch of the hierarchy was thrown. An exception of neither type passes through and
// fails the test.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TavriException&) {
    return "TavriException";
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no exception";
}

TEST(Assert, TextIsPathLineMessageAndConditionFollowedByTheBacktraceBlock) {
  const std::string name;
  // The assertion must stay on the very next line, since its text contains that line's number.
  const int line = __LINE__ + 1;
  const std::string text = messageOf([&] { TAVRI_ASSERT(!name.empty(), "Invalid name"); });
  const std::string head = std::string("tests/tavri/AssertTest.cpp:") + std::to_string(line) +
                           ": Invalid name (!name.empty())-- Tavri lib backtrace:\n\n";
  EXPECT_THAT(text, StartsWith(head));
  EXPECT_THAT(text, testing::EndsWith("-- end of backtrace.\n\n"));
  EXPECT_THAT(text, HasSubstr("\n0: ")) << "the frame lines sit inside the block";
}

TEST(Assert, UnconditionalFailureAndNullObjectForms) {
  EXPECT_THAT(messageOf([] { TAVRI_FAIL("Case not implemented"); }), HasSubstr(": Case not implemented (false)-- Tavri"));
  // The variable's name is part of the expected text, so both change together.
  std::shared_ptr<int> regionGraph_;
  EXPECT_THAT(messageOf([&] { TAVRI_ASSERT_NOT_NULL(regionGraph_); }),
              HasSubstr(": Object regionGraph_ is null.-- Tavri lib backtrace:"));
  regionGraph_ = std::make_shared<int>(1);
  EXPECT_EQ(messageOf([&] { TAVRI_ASSERT_NOT_NULL(regionGraph_); }), "no exception");
}

TEST(Exceptions, TextsAndHierarchy) {
  EXPECT_EQ(messageOf([] { throw DuplicatedAttributeException("Organ"); }), "Attribute Organ has been already added.")
      << "not caught as TavriException";
  EXPECT_EQ(messageOf([] { throw InvalidParameterException("bad"); }), "TavriException");
  // A text that starts with the source path shows that the runtime_error branch caught it.
  EXPECT_EQ(messageOf([] { TAVRI_FAIL("x"); }).substr(0, 6), "tests/") << "assertions are not TavriExceptions";
}

TEST(StackTrace, FramesAreNumberedDownToZero) {
  std::ostringstream out;
  writeStackTrace(out, 256);
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(out.str());
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  const std::regex form("([0-9]+): .* - 0x[0-9A-F]+");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, form)) << lines[i];
    // Numbers count down: of five lines the first is 4 and the last 0.
    EXPECT_EQ(std::stoul(match[1]), lines.size() - 1 - i);
  }
  EXPECT_THAT(out.str(), HasSubstr("tavri::writeStackTrace")) << "the capturing function is the first frame";
}

TEST(StackTrace, LimitsTheFrameCount) {
  std::ostringstream out;
  writeStackTrace(out, 2);
  // The whole text has to match from its start, so a third frame, numbered 2, would fail.
  EXPECT_THAT(out.str(), testing::MatchesRegex("1: .*\n0: .*\n"));
}

}  // namespace
}  // namespace tavri
