#pragma once

#include <ctime>
#include <functional>

namespace tavri::utils {

/// The local time every stamp of the library is taken from: the "Date" of new objects, the
/// default date value and log lines. Tests replace its source so that stamps do not depend on
/// when, or how fast, they run.
class LocalClock {
public:
  using Source = std::function<std::tm()>;

  /// The current local time from the source in use, the system's unless one was set.
  static std::tm now();
  /// Uses the source from now on and returns the one it replaces; an empty source is the system's.
  static Source setSource(Source source);
};

}  // namespace tavri::utils
