/*
 * Routes the program's log records through one Boost.Log sink into numbered files. The core
 * filters by severity and attaches memory, line number and time to a record, the formatter turns
 * these into a line, and the file backend writes it, rotates the file and hands finished files to
 * the collector. The attribute names given to the core must match the keyword names, since the
 * formatter finds values by name and type.
 */
#include "src/setupLogging.h"

#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/counter.hpp>
#include <boost/log/attributes/current_process_id.hpp>
#include <boost/log/attributes/current_thread_id.hpp>
#include <boost/log/attributes/function.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/support/date_time.hpp>

#include <cstdio>
#include <ostream>

#include "tavri/platform/SystemMemory.h"
#include "tavri/utils/Logger.h"

namespace tavri::utils {
// Severity names in the written lines ("warning"), for the formatter.
inline std::ostream& operator<<(std::ostream& out, LogSeverity severity) {
  // Defined in the namespace of LogSeverity so that argument-dependent lookup finds it from inside
  // Boost.Log's templates.
  return out << toString(severity);
}
}  // namespace tavri::utils

namespace {

namespace logging = boost::log;
namespace expr = boost::log::expressions;

BOOST_LOG_ATTRIBUTE_KEYWORD(setupLoggingSeverity, "Severity", tavri::utils::LogSeverity)
BOOST_LOG_ATTRIBUTE_KEYWORD(setupLoggingChannel, "Channel", std::string)
BOOST_LOG_ATTRIBUTE_KEYWORD(setupLoggingLineId, "LineID", unsigned int)
BOOST_LOG_ATTRIBUTE_KEYWORD(setupLoggingMemory, "Memory", std::string)
BOOST_LOG_ATTRIBUTE_KEYWORD(setupLoggingTimeStamp, "TimeStamp", boost::posix_time::ptime)

constexpr std::uintmax_t SetupLoggingRotationSize = 1048576;
// Limits the rotated files together, so about ten full files of the rotation size fit.
constexpr std::uintmax_t SetupLoggingCollectedSize = 10485760;

}  // namespace

std::string memoryUsageText(std::uint64_t workingSetBytes) {
  char text[64];
  // 1572864 bytes give "1.500". The largest 64-bit count needs 18 characters, so the buffer cannot
  // cut the text.
  std::snprintf(text, sizeof text, "%.3lf", static_cast<double>(workingSetBytes) / 1024 / 1024);
  return text;
}

std::string memoryUsageText() {
  return memoryUsageText(tavri::platform::getWorkingSetSize());
}

void setupLogging(const std::string& logFileBase, const std::string& logFolder) {
  auto core = logging::core::get();
  core->set_logging_enabled(true);
  // Rejected before the message is formatted.
  core->set_filter(setupLoggingSeverity >= tavri::utils::LogSeverity::info);
  // A function attribute is called again for later records, so a line shows the memory in use at
  // its own time.
  core->add_global_attribute("Memory", logging::attributes::make_function(
                                           [] { return memoryUsageText(); }));
  core->add_global_attribute("LineID", logging::attributes::counter<unsigned int>(1, 1));
  core->add_global_attribute("TimeStamp", logging::attributes::local_clock());
  core->add_global_attribute("ProcessID", logging::attributes::current_process_id());
  core->add_global_attribute("ThreadID", logging::attributes::current_thread_id());

  using Backend = logging::sinks::text_file_backend;
  // %5N is the file counter padded to five digits. Auto flush writes each record out at once, so
  // the lines before a crash are already in the file.
  auto backend = boost::make_shared<Backend>(
      logging::keywords::file_name = logFileBase + "_%5N.log",
      logging::keywords::open_mode = std::ios_base::out | std::ios_base::app,
      logging::keywords::rotation_size = SetupLoggingRotationSize,
      logging::keywords::auto_flush = true);
  backend->set_file_collector(logging::sinks::file::make_collector(
      logging::keywords::target = logFolder,
      logging::keywords::max_size = SetupLoggingCollectedSize));
  // Needs the collector set above: files in the folder that match the name pattern are registered
  // there and count towards its size limit.
  backend->scan_for_files();

  // The synchronous front end writes in the logging thread and locks the backend, so lines from
  // several threads do not mix.
  auto sink = boost::make_shared<logging::sinks::synchronous_sink<Backend>>(backend);
  sink->set_formatter(expr::stream
                      << expr::format_date_time(setupLoggingTimeStamp, "%d.%m.%Y %H:%M:%S.%f")
                      << " [" << setupLoggingLineId << "]"
                      << " [" << setupLoggingMemory << "MB]"
                      << " [" << setupLoggingChannel << "]"
                      << " [" << setupLoggingSeverity << "]"
                      << ": " << expr::smessage);
  // Added last, when the formatter and the collector are in place, so no record meets a
  // half-configured sink.
  core->add_sink(sink);
}
