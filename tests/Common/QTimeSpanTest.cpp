/*
 * Checks how a span given in milliseconds becomes text and counts of units. A table drives
 * toApproximateString() through the wording, the limit for a second unit and the sign, while the
 * later tests call unitString(), magnitude() and parts() directly. The tests share nothing but the
 * constants for the length of each unit, so their order does not matter.
 */
#include "Common/QTimeSpan.h"

#include <gtest/gtest.h>

namespace {

struct ApproximateCase {
  const char* name;
  qint64 msecs;
  // The second unit appears while the count of the first is below this number; a negative number
  // shows it regardless, even with a count of 0.
  int limit;
  const char* expected;
};

class QTimeSpanApproximate : public testing::TestWithParam<ApproximateCase> {};

// Smaller units are cut off, not rounded: 250000 ms are 4 minutes and 10 seconds, and with 4 not
// below the limit of 3 the text is just "4 minutes".
TEST_P(QTimeSpanApproximate, SaysTheSpanInAtMostTwoUnits) {
  const auto& c = GetParam();
  EXPECT_EQ(QTimeSpan(c.msecs).toApproximateString(c.limit).toStdString(), c.expected);
}

// The constants are 64 bits wide because the products outgrow an int: the 400 days used below are
// 34,560,000,000 ms.
constexpr qint64 QTimeSpanTestSecond = 1000;
constexpr qint64 QTimeSpanTestMinute = 60 * QTimeSpanTestSecond;
constexpr qint64 QTimeSpanTestHour = 60 * QTimeSpanTestMinute;
constexpr qint64 QTimeSpanTestDay = 24 * QTimeSpanTestHour;
constexpr qint64 QTimeSpanTestWeek = 7 * QTimeSpanTestDay;

// The program's format (seconds to weeks); the second unit only while the first is below 3.
INSTANTIATE_TEST_SUITE_P(
    ProgramFormat, QTimeSpanApproximate,
    testing::Values(
        ApproximateCase{"BelowOneSecondIsEmpty", 999, 3, ""},
        ApproximateCase{"ExactlyOneSecondIsSingular", 1000, 3, "1 second"},
        ApproximateCase{"FiftyNineSeconds", 59999, 3, "59 seconds"},
        ApproximateCase{"OneMinute", 60000, 3, "1 minute"},
        ApproximateCase{"OneMinuteOneSecond", 61000, 3, "1 minute, 1 second"},
        ApproximateCase{"TwoMinutesFiveSeconds", 125000, 3, "2 minutes, 5 seconds"},
        ApproximateCase{"FourMinutesDropsSeconds", 250000, 3, "4 minutes"},
        ApproximateCase{"ThreeDaysFiveHours", 3 * QTimeSpanTestDay + 5 * QTimeSpanTestHour, 3, "3 days"},
        ApproximateCase{"OneWeekTwoDays", QTimeSpanTestWeek + 2 * QTimeSpanTestDay, 3, "1 week, 2 days"},
        ApproximateCase{"TenWeeks", 10 * QTimeSpanTestWeek, 3, "10 weeks"},
        ApproximateCase{"SecondUnitNeedsACount", 2 * QTimeSpanTestHour, 3, "2 hours"},
        ApproximateCase{"NegativeLimitAlwaysGivesTwo", 2 * QTimeSpanTestHour, -1, "2 hours, 0 minutes"},
        ApproximateCase{"SecondsAreDroppedNotRounded",
                        2 * QTimeSpanTestHour + 59 * QTimeSpanTestMinute + 59 * QTimeSpanTestSecond, 3,
                        "2 hours, 59 minutes"},
        // Counts of a negative span are negative, so the second unit never shows.
        ApproximateCase{"NegativeSpanByAbsoluteLength", -125000, 3, "-2 minutes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QTimeSpan, UnitTextsUseTheSingularOnlyForOne) {
  EXPECT_EQ(QTimeSpan::unitString(Qt::Hours, 1), "1 hour");
  EXPECT_EQ(QTimeSpan::unitString(Qt::Hours, 0), "0 hours");
  EXPECT_EQ(QTimeSpan::unitString(Qt::Weeks, 12), "12 weeks");
  EXPECT_EQ(QTimeSpan::unitString(Qt::Milliseconds, 1), "1 millisecond");
  // Two units combined are not a unit, so the text is empty. The detour through int is needed
  // because joining the flags yields a flag set, not the enum the function takes.
  EXPECT_EQ(QTimeSpan::unitString(static_cast<Qt::TimeSpanUnit>(int(Qt::Hours | Qt::Days)), 2), "");
}

TEST(QTimeSpan, MagnitudeIsTheLargestUnitReached) {
  EXPECT_EQ(QTimeSpan(999).magnitude(), Qt::Milliseconds);
  // The length counts without its sign, so -1000 ms reach the second just as 1000 ms do.
  EXPECT_EQ(QTimeSpan(-1000).magnitude(), Qt::Seconds);
  // One millisecond short of an hour is still measured in minutes; a unit counts once it is
  // reached in full.
  EXPECT_EQ(QTimeSpan(QTimeSpanTestHour - 1).magnitude(), Qt::Minutes);
  EXPECT_EQ(QTimeSpan(QTimeSpanTestDay).magnitude(), Qt::Days);
  // Without a reference date weeks are the largest unit, however long the span.
  EXPECT_EQ(QTimeSpan(400 * QTimeSpanTestDay).magnitude(), Qt::Weeks);
}

TEST(QTimeSpan, PartsLetSkippedUnitsFlowIntoTheNextSmallerOne) {
  // Starting from -1 shows that parts() really writes the three counts, since none of them is
  // expected to be negative.
  int hours = -1, seconds = -1, msecs = -1;
  // 1 h 2 min 3.004 s without minutes asked for: the two minutes become 120 seconds.
  ASSERT_TRUE(QTimeSpan(QTimeSpanTestHour + 2 * QTimeSpanTestMinute + 3004)
                  .parts(&msecs, &seconds, nullptr, &hours));
  EXPECT_EQ(hours, 1);
  // The 2 * 60 seconds of the minutes plus the 3 of the rest.
  EXPECT_EQ(seconds, 123);
  EXPECT_EQ(msecs, 4);
}

TEST(QTimeSpan, PartsRefuseCalendarUnitsAndCountsBeyondAnInt) {
  int months = 0;
  // The last argument asks for months, whose length depends on the calendar, so a bare span has to
  // refuse.
  EXPECT_FALSE(QTimeSpan(QTimeSpanTestWeek).parts(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, &months));
  int msecs = 0;
  // 2 to the power of 40 is about 1.1 * 10^12, while an int ends at 2,147,483,647. With no larger
  // unit asked for to take the excess, the call must fail instead of returning a wrapped number.
  EXPECT_FALSE(QTimeSpan(qint64{1} << 40).parts(&msecs));
  // A month in the format without a reference date: no text rather than a wrong one.
  EXPECT_EQ(QTimeSpan(QTimeSpanTestWeek).toApproximateString(3, Qt::Months | Qt::Weeks), "");
}

TEST(QTimeSpan, CopiesAreIndependentValues) {
  QTimeSpan a(5000);
  QTimeSpan b = a;
  // Giving the copy a new value must not reach back into the span it was copied from.
  b = QTimeSpan(7000);
  EXPECT_EQ(a.toMSecs(), 5000);
  EXPECT_EQ(b.toMSecs(), 7000);
}

}  // namespace
