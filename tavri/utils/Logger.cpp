#include "tavri/utils/Logger.h"

#include <boost/log/attributes/constant.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <locale>

namespace tavri::utils {

struct Logger::Impl {
  boost::log::sources::severity_channel_logger_mt<LogSeverity, std::string> logger;
  explicit Impl(const std::string& channel) : logger(boost::log::keywords::channel = channel) {}
};

Logger::Line::Line(const Logger& logger, LogSeverity severity) : logger_(logger), severity_(severity) {
  // Numbers in log lines do not follow the user's locale.
  text_.imbue(std::locale::classic());
}

Logger::Line::~Line() {
  try {
    logger_.write(severity_, text_.str());
  } catch (...) {
    // A failing log sink must never end an operation.
  }
}

Logger::Logger(const std::string& channel) : channel_(channel), impl_(std::make_unique<Impl>(channel)) {}

Logger::~Logger() = default;

void Logger::write(LogSeverity severity, const std::string& message) const {
  auto record = impl_->logger.open_record(boost::log::keywords::severity = severity);
  if (record) {
    boost::log::record_ostream stream(record);
    stream << message;
    stream.flush();
    impl_->logger.push_record(std::move(record));
  }
}

std::string toString(LogSeverity severity) {
  static const char* const names[] = {"trace", "debug", "info", "warning", "error", "fatal"};
  const int value = static_cast<int>(severity);
  if (value >= 0 && value < 6) return names[value];
  return std::to_string(value);
}

}  // namespace tavri::utils
