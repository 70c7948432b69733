#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace tavri::utils {

/// Severity levels of the program's log, in the order of the logging library's trivial levels.
enum class LogSeverity { trace = 0, debug = 1, info = 2, warning = 3, error = 4, fatal = 5 };

/// A channel logger: every class logs through one, named after the class. The logging
/// library stays behind this class so that headers do not pull it in.
class Logger {
public:
  /// One log statement; the line is written when the statement ends. A statement whose
  /// severity the log filters out formats nothing.
  class Line {
  public:
    Line(const Logger& logger, LogSeverity severity);
    Line(Line&&) noexcept;
    ~Line();
    template <typename T>
    Line& operator<<(const T& value) {
      if (record_) stream() << value;
      return *this;
    }
    /// Whether the log takes this statement.
    bool isEnabled() const { return record_ != nullptr; }

  private:
    struct Record;
    struct RecordDeleter {
      void operator()(Record* record) const;
    };
    std::ostream& stream();
    const Logger& logger_;
    std::unique_ptr<Record, RecordDeleter> record_;
  };

  explicit Logger(const std::string& channel);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  const std::string& getChannel() const { return channel_; }
  void write(LogSeverity severity, const std::string& message) const;

  Line trace() const { return Line(*this, LogSeverity::trace); }
  Line debug() const { return Line(*this, LogSeverity::debug); }
  Line info() const { return Line(*this, LogSeverity::info); }
  Line warning() const { return Line(*this, LogSeverity::warning); }
  Line error() const { return Line(*this, LogSeverity::error); }
  Line fatal() const { return Line(*this, LogSeverity::fatal); }

private:
  struct Impl;
  std::string channel_;
  std::unique_ptr<Impl> impl_;
};

/// Printed name of a severity ("info"); a value outside the range as its number.
std::string toString(LogSeverity severity);

}  // namespace tavri::utils
