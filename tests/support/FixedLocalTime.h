#pragma once

#include <atomic>
#include <ctime>
#include <memory>

#include "tavri/utils/LocalClock.h"

namespace tavri::test {

/// Stops the library's local clock for as long as it exists, so that every stamp a test takes
/// is the same whether the test runs across a second boundary or not; restores the previous clock.
class FixedLocalTime {
public:
  /// 2026-03-05 07:08:09, a time no test run happens at.
  FixedLocalTime();
  FixedLocalTime(int year, int month, int day, int hour, int minute, int second);
  ~FixedLocalTime();
  FixedLocalTime(const FixedLocalTime&) = delete;
  FixedLocalTime& operator=(const FixedLocalTime&) = delete;

  /// Moves the clock on, across minutes, days and years as a real clock would.
  void advance(int seconds);

private:
  // Seconds of the broken-down time counted as if it were UTC: no time zone or daylight saving
  // shifts the fixed fields.
  std::shared_ptr<std::atomic<std::time_t>> time_;
  utils::LocalClock::Source previous_;
};

}  // namespace tavri::test
