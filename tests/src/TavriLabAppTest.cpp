/*
 * Checks the application object and the native event filter that holds off the end of a Windows
 * session. The memory test feeds fixed byte counts to the low-memory check and compares its log
 * line and message box, so the result does not depend on the machine. The filter test installs the
 * filter in the running application and sends session-end requests through it, both active and
 * inactive.
 */
#include "src/TavriLabApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/platform/SessionEndRequest.h"
#include "src/PreventShutdownEventFilter.h"
#include "src/TavriLab.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;

struct MemoryCase {
  const char* name;
  std::uint64_t bytes;
  bool warns;
  const char* line;
};

class TavriLabAppMemory : public testing::TestWithParam<MemoryCase> {};

// One byte decides: 15,999,999,999 warns and 16,000,000,000 does not, though both are logged as
// 14.9012GB. Only the level in the log line tells the two apart.
TEST_P(TavriLabAppMemory, WarnsBelowSixteenBillionBytes) {
  const auto& c = GetParam();
  TavriLabApp app(true);
  tavri::test::LogCapture log;
  tavri::test::ScriptedPrompts prompts;
  if (c.warns) prompts.answer(QMessageBox::Ok);
  app.warnLowMemory(c.bytes);

  EXPECT_THAT(log.lines(), ElementsAre(c.line));
  if (c.warns) {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Warning");
    EXPECT_EQ(prompts.boxes()[0].text,
              "Your system has less than 16GB main memory. This can lead to instable behaviour of Tavri Lab.");
  } else {
    EXPECT_TRUE(prompts.boxes().empty());
  }
}

// GiB with the stream's six significant digits: 15,999,999,999 / 2^30 = 14.90116...
INSTANTIATE_TEST_SUITE_P(
    Limit, TavriLabAppMemory,
    testing::Values(
        MemoryCase{"JustBelow", 15999999999ULL, true, "[TavriLabApp] [warning]: Physical Memory: 14.9012GB"},
        MemoryCase{"Exactly", 16000000000ULL, false, "[TavriLabApp] [info]: Physical Memory: 14.9012GB"},
        MemoryCase{"SixteenGibibytes", 17179869184ULL, false, "[TavriLabApp] [info]: Physical Memory: 16GB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TavriLabApp, OwnsTheMainWindowWithTheDisclaimerInItsTitle) {
  // Set before the window is built, because its title begins with this name.
  QCoreApplication::setApplicationName("Tavri Lab 2017r");
  TavriLabApp app(true);
  ASSERT_NE(app.getMainWindow(), nullptr);
  EXPECT_EQ(app.getMainWindow()->windowTitle(),
            "Tavri Lab 2017r - for research use only - not for use in diagnostic procedures");
  EXPECT_FALSE(app.getMainWindow()->styleSheet().isEmpty());
  // The style sheet sits on the window, not on the whole application.
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(PreventShutdownEventFilter, RefusesTheSessionEndOnlyWhileActive) {
  PreventShutdownEventFilter filter;
  QCoreApplication::instance()->installNativeEventFilter(&filter);
  tavri::test::LogCapture log;

  EXPECT_FALSE(SessionEndRequest::isRefused());
  filter.setActive(true);
  EXPECT_TRUE(SessionEndRequest::isRefused());
  EXPECT_TRUE(SessionEndRequest::isRefused());
  // Other native messages pass untouched.
  SessionEndRequest::Message other{16};
  // Starts at 1 so that a filter writing 0 for a message it should ignore is noticed.
  long result = 1;
  EXPECT_FALSE(filter.nativeEventFilter(SessionEndRequest::EventType, &other, &result));
  EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &other, &result));
  EXPECT_EQ(result, 1);
  filter.setActive(false);
  EXPECT_FALSE(SessionEndRequest::isRefused());

  QCoreApplication::instance()->removeNativeEventFilter(&filter);
  // One line for each refused request; the requests made while the filter is inactive log nothing.
  EXPECT_THAT(log.messages("PreventShutdownEventFilter"),
              ElementsAre("Preventing Windows from shutting down", "Preventing Windows from shutting down"));
}

}  // namespace
