#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/utils/Logger.h"

namespace tavri::test {

/// Collects every log line written while it exists, as "[<channel>] [<severity>]: <message>".
class LogCapture {
public:
  LogCapture();
  /// Also lets the log core drop every record below `minimum` while it exists, as the
  /// program's log does.
  explicit LogCapture(utils::LogSeverity minimum);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  /// Only the messages of one channel.
  std::vector<std::string> messages(const std::string& channel) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavri::test
