/*
 * Checks the lines a logger writes, through a capture that records them while it is in scope. Each
 * statement is a stream opened by a severity method; the tests look at its channel and severity,
 * its number format and whether filtered statements do any work.
 */
#include "tavri/utils/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>
#include <ostream>

#include "tests/support/LogCapture.h"

namespace tavri::utils {
namespace {

TEST(Logger, WritesMessagesOnItsChannelWithSeverity) {
  test::LogCapture capture;
  Logger logger("HDF5File");
  logger.info() << "Opened " << 3 << " files";
  logger.error() << "failed";
  EXPECT_THAT(capture.lines(), testing::ElementsAre("[HDF5File] [info]: Opened 3 files", "[HDF5File] [error]: failed"));
}

// A locale whose decimal point is a comma, as a German desktop would set it.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(Logger, NumbersIgnoreTheGlobalLocale) {
  // The new locale owns the facet and deletes it. The logger is made after the switch, so a stream
  // that took up the global locale would write "1,5".
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  test::LogCapture capture;
  Logger logger("Locale");
  logger.info() << 1.5;
  // Put back before the check, so that later tests don't run with the comma.
  std::locale::global(previous);
  EXPECT_THAT(capture.messages("Locale"), testing::ElementsAre("1.5"));
}

// Counts how often a log statement formats it.
struct LoggerFormatCount {
  // A pointer, because the operator takes the value as const and still has to count.
  int* count;
};
std::ostream& operator<<(std::ostream& out, const LoggerFormatCount& value) {
  ++*value.count;
  return out << "counted";
}

TEST(Logger, FilteredStatementsFormatNothing) {
  test::LogCapture capture(LogSeverity::info);
  Logger logger("Filter");
  int count = 0;
  const bool debugEnabled = logger.debug().isEnabled();
  logger.debug() << LoggerFormatCount{&count};
  logger.trace() << LoggerFormatCount{&count};
  // Taken between the two pairs of statements: it must be 0 after debug and trace, and the total 2
  // after info and warning.
  const int belowInfo = count;
  logger.info() << LoggerFormatCount{&count};
  logger.warning() << LoggerFormatCount{&count};
  EXPECT_FALSE(debugEnabled);
  EXPECT_EQ(belowInfo, 0);
  EXPECT_EQ(count, 2);
  EXPECT_THAT(capture.messages("Filter"), testing::ElementsAre("counted", "counted"));
}

TEST(Logger, SeverityNames) {
  EXPECT_EQ(toString(LogSeverity::warning), "warning");
  EXPECT_EQ(toString(static_cast<LogSeverity>(9)), "9");
}

}  // namespace
}  // namespace tavri::utils
