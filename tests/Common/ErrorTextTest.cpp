/*
 * Checks how ErrorText splits an error text into the message a user reads and the details, and how
 * showErrorBox presents both. The helper functions let real assertions fail and return the caught
 * text, so the expectations follow the format that the assertion macros really produce. A table of
 * such texts runs through one parameterized test. The last tests open a message box through
 * ScriptedPrompts and look at it while it is shown.
 */
#include "Common/ErrorText.h"

#include <QLabel>
#include <QMessageBox>
#include <QSize>
#include <QTextEdit>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "Common/showErrorBox.h"
#include "tavri/Assert.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The text an assertion of the library really throws: source position, condition, backtrace.
std::string errorTextOf(const std::function<void()>& failing) {
  // Other exception types pass through and fail the calling test.
  try {
    failing();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // Without an exception this text reaches the comparison, so an assertion that stays silent shows
  // as a wrong message.
  return "nothing thrown";
}

std::string errorTextSlip() {
  return errorTextOf([] {
    const bool matches = false;
    // The message holds colons, quotes and "MS:1000514", a colon followed by digits, none of which
    // may be taken for a source position.
    TAVRI_ASSERT(matches, "cvParam: cvRef does not match accession: <cvParam cvRef=\"IMS\" accession=\"MS:1000514\"/>");
  });
}

std::string errorTextNull() {
  return errorTextOf([] {
    const int* storage = nullptr;
    // The variable's name becomes part of the message: "Object storage is null."
    TAVRI_ASSERT_NOT_NULL(storage);
  });
}

std::string errorTextNested() {
  return errorTextOf([] {
    const std::string inner = errorTextSlip();
    // Puts the complete inner text, with its position, condition and backtrace, into the message
    // of a second assertion. One text then holds each of these parts twice, and the outer
    // condition has nested parentheses.
    TAVRI_ASSERT((inner.empty() && (1 + 1 == 2)), "Reading the header failed: " << inner);
  });
}

struct SplitCase {
  const char* name;
  // A function and not a string, so the assertions fail inside the running test and not while the
  // table is being built.
  std::function<std::string()> text;
  const char* message;
  bool hasDetails;
};

class ErrorTextSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(ErrorTextSplit, LeavesTheUserTheMessageAndKeepsTheWholeTextAsDetails) {
  const auto& c = GetParam();
  const QString text = QString::fromStdString(c.text());
  const ErrorText error(text);
  EXPECT_EQ(error.getMessage().toStdString(), c.message);
  if (c.hasDetails) {
    // The details repeat the whole text, message included, and not just the parts that were cut
    // out. They stay empty when nothing was cut.
    EXPECT_EQ(error.getDetails(), text.trimmed());
  } else {
    EXPECT_TRUE(error.getDetails().isEmpty());
  }
}

// In the last row, "a/B.h:3: " goes as the position, "(y)" as the condition and everything from
// the backtrace heading on, which leaves "x". The names at the end become part of the test names,
// so they consist of letters alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorTextSplit,
    testing::Values(
        SplitCase{"PlainMessageStaysAsItIs", [] { return std::string("disk full"); }, "disk full", false},
        // A file of the user, with a colon and digits, is not a source position.
        SplitCase{"UserFileNamesStay", [] { return std::string("Cannot open /data/run1.imzML: 12: no such file"); },
                  "Cannot open /data/run1.imzML: 12: no such file", false},
        SplitCase{"AssertionLosesPositionConditionAndBacktrace", errorTextSlip,
                  "cvParam: cvRef does not match accession: <cvParam cvRef=\"IMS\" accession=\"MS:1000514\"/>", true},
        SplitCase{"NullPointerHasNoCondition", errorTextNull, "Object storage is null.", true},
        SplitCase{"WrappedAssertionKeepsTheWrapping",
                  [] { return "Cannot open .imzml file /data/x.imzML: " + errorTextSlip(); },
                  "Cannot open .imzml file /data/x.imzML: cvParam: cvRef does not match accession: "
                  "<cvParam cvRef=\"IMS\" accession=\"MS:1000514\"/>",
                  true},
        SplitCase{"TextAfterTheBacktraceStays", [] { return "Import failed: " + errorTextNull() + "Please retry."; },
                  "Import failed: Object storage is null.Please retry.", true},
        // The outer condition has parentheses of its own.
        SplitCase{"NestedAssertionsLoseBoth", errorTextNested,
                  "Reading the header failed: cvParam: cvRef does not match accession: "
                  "<cvParam cvRef=\"IMS\" accession=\"MS:1000514\"/>",
                  true},
        SplitCase{"AbsoluteSourcePathIsAPosition",
                  [] { return std::string("/build/tavri/ms/Region.cpp:88: Invalid name"); }, "Invalid name", true},
        // A text cut short inside its backtrace loses the rest.
        SplitCase{"CutBacktrace",
                  [] { return std::string("a/B.h:3: x (y)-- Tavri lib backtrace:\n\n2: f - 0x1\n"); }, "x", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(showErrorBox, ShowsTheMessageInASmallBoxWithTheBacktraceBehindItsDetails) {
  tavri::test::ScriptedPrompts prompts;
  QLabel shownLabel;
  QSize size;
  bool detailsShown = false;
  // Runs while the box is on screen. Visibility and size mean something only then, so they are
  // copied out here and checked after the call.
  prompts.answerShown(QMessageBox::Ok, [&](QMessageBox& box) {
    // What the user reads: the box's own text label, visible.
    for (auto* label : box.findChildren<QLabel*>()) {
      // Comparing with the box's text skips its other labels. If no visible label carries the
      // text, shownLabel stays empty and the comparison below fails.
      if (label->text() == box.text() && label->isVisible() && label->width() > 0) shownLabel.setText(label->text());
    }
    size = box.size();
    // The details are a text edit of the box, hidden until its details button is pressed.
    for (auto* details : box.findChildren<QTextEdit*>()) detailsShown = detailsShown || details->isVisible();
  });
  const auto answer = showErrorBox(nullptr, QMessageBox::Critical, "Error occured",
                                   QString::fromStdString("Unable to load: " + errorTextSlip()));
  EXPECT_EQ(answer, QMessageBox::Ok);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  const auto box = prompts.boxes()[0];
  EXPECT_EQ(box.title, "Error occured");
  EXPECT_EQ(shownLabel.text(), box.text);
  EXPECT_THAT(box.text.toStdString(), Not(HasSubstr("ErrorTextTest.cpp")));
  EXPECT_THAT(box.text.toStdString(), Not(HasSubstr("backtrace")));
  // The source position must be gone from the message but still be found in the details.
  EXPECT_THAT(box.detailedText.toStdString(), HasSubstr("tests/Common/ErrorTextTest.cpp:"));
  EXPECT_THAT(box.detailedText.toStdString(), HasSubstr("-- Tavri lib backtrace:"));
  EXPECT_FALSE(detailsShown);
  // One line of text: nowhere near the screen-filling box of a printed backtrace.
  EXPECT_GT(size.width(), 0);
  EXPECT_LT(size.width(), 700);
  EXPECT_GT(size.height(), 0);
  EXPECT_LT(size.height(), 250);
}

TEST(showErrorBox, AMessageWithoutDetailsHasNoDetailsButton) {
  tavri::test::ScriptedPrompts prompts;
  // Starts at -1 so that a callback that did not run differs from a box without buttons.
  int buttons = -1;
  prompts.answerShown(QMessageBox::Ok, [&](QMessageBox& box) { buttons = box.buttons().size(); });
  showErrorBox(nullptr, QMessageBox::Warning, "Warning", QStringLiteral("disk full"));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "disk full");
  EXPECT_TRUE(prompts.boxes()[0].detailedText.isEmpty());
  // The Ok button alone; a details button would make it two.
  EXPECT_EQ(buttons, 1);
}

}  // namespace
