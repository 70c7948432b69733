/*
 * Replaces the library's clock source with one that renders a stored count of seconds, and hands
 * the earlier source back on destruction.
 */
#include "tests/support/FixedLocalTime.h"

namespace tavri::test {

FixedLocalTime::FixedLocalTime() : FixedLocalTime(2026, 3, 5, 7, 8, 9) {}

FixedLocalTime::FixedLocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  time_ = std::make_shared<std::atomic<std::time_t>>(::timegm(&fields));
  // The source shares ownership of the counter, so advance() reaches it and the counter lives as
  // long as the source does.
  previous_ = utils::LocalClock::setSource([time = time_] {
    const std::time_t seconds = time->load();
    std::tm local{};
    ::gmtime_r(&seconds, &local);
    return local;
  });
}

FixedLocalTime::~FixedLocalTime() { utils::LocalClock::setSource(std::move(previous_)); }

void FixedLocalTime::advance(int seconds) { *time_ += seconds; }

}  // namespace tavri::test
