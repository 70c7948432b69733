#include "tavri/utils/Logger.h"

#include <boost/log/attributes/constant.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <locale>
#include <sstream>

namespace tavri::utils {

struct Logger::Impl {
  boost::log::sources::severity_channel_logger_mt<LogSeverity, std::string> logger;
  explicit Impl(const std::string& channel) : logger(boost::log::keywords::channel = channel) {}
};

// The record is opened first, so that the filter decides before anything is formatted.
struct Logger::Line::Record {
  boost::log::record record;
  std::ostringstream text;
};

void Logger::Line::RecordDeleter::operator()(Record* record) const { delete record; }

Logger::Line::Line(const Logger& logger, LogSeverity severity) : logger_(logger) {
  try {
    auto record = logger.impl_->logger.open_record(boost::log::keywords::severity = severity);
    if (!record) return;
    record_.reset(new Record{std::move(record), {}});
    // Numbers in log lines do not follow the user's locale.
    record_->text.imbue(std::locale::classic());
  } catch (...) {
    // A failing log core must never end an operation.
    record_.reset();
  }
}

Logger::Line::Line(Line&& other) noexcept : logger_(other.logger_), record_(std::move(other.record_)) {}

std::ostream& Logger::Line::stream() { return record_->text; }

Logger::Line::~Line() {
  if (!record_) return;
  try {
    boost::log::record_ostream stream(record_->record);
    stream << record_->text.str();
    stream.flush();
    logger_.impl_->logger.push_record(std::move(record_->record));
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
