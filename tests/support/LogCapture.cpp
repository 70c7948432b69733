/*
 * Attaches a collecting sink to Boost.Log's global core and turns what it gathered into text on
 * request. Records that reach the sink go to the backend's consume(), which stores them as
 * entries; lines() and messages() read those entries later. Both sides take the backend's mutex,
 * so a test may read while other threads still log.
 */
#include "tests/support/LogCapture.h"

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <mutex>

#include "tavri/utils/Logger.h"

namespace tavri::test {

class CollectingBackend
    : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
public:
  void consume(const boost::log::record_view& record) {
    Entry entry;
    // An attribute the record lacks leaves the entry's default: an empty channel or message, or
    // severity trace.
    if (auto channel = boost::log::extract<std::string>("Channel", record)) entry.channel = *channel;
    if (auto severity = boost::log::extract<utils::LogSeverity>("Severity", record)) entry.severity = *severity;
    if (auto message = boost::log::extract<std::string>("Message", record)) entry.message = *message;
    // Taken only once the entry is complete, which keeps the time that readers and loggers block
    // each other short.
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(std::move(entry));
  }

  struct Entry {
    std::string channel;
    utils::LogSeverity severity = utils::LogSeverity::trace;
    std::string message;
  };
  mutable std::mutex mutex;
  std::vector<Entry> entries;
};

struct LogCapture::Impl {
  boost::shared_ptr<CollectingBackend> backend = boost::make_shared<CollectingBackend>();
  boost::shared_ptr<boost::log::sinks::synchronous_sink<CollectingBackend>> sink =
      boost::make_shared<boost::log::sinks::synchronous_sink<CollectingBackend>>(backend);
  bool filtered = false;
};

LogCapture::LogCapture() : impl_(std::make_unique<Impl>()) { boost::log::core::get()->add_sink(impl_->sink); }

// The filter belongs to the core, not to this sink, so it holds back records from every other sink
// too.
LogCapture::LogCapture(utils::LogSeverity minimum) : LogCapture() {
  boost::log::core::get()->set_filter(
      [minimum](const boost::log::attribute_value_set& values) {
        auto severity = boost::log::extract<utils::LogSeverity>("Severity", values);
        // A record without a severity passes, since there is nothing to compare.
        return !severity || *severity >= minimum;
      });
  impl_->filtered = true;
}

LogCapture::~LogCapture() {
  // Only a capture that set a filter resets it; a plain one leaves the core's filter alone.
  if (impl_->filtered) boost::log::core::get()->reset_filter();
  boost::log::core::get()->remove_sink(impl_->sink);
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(impl_->backend->mutex);
  std::vector<std::string> result;
  for (const auto& entry : impl_->backend->entries) {
    result.push_back("[" + entry.channel + "] [" + utils::toString(entry.severity) + "]: " + entry.message);
  }
  return result;
}

std::vector<std::string> LogCapture::messages(const std::string& channel) const {
  std::lock_guard<std::mutex> lock(impl_->backend->mutex);
  std::vector<std::string> result;
  for (const auto& entry : impl_->backend->entries) {
    if (entry.channel == channel) result.push_back(entry.message);
  }
  return result;
}

}  // namespace tavri::test
