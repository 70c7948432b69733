#include "tavri/LoggingCallback.h"

#include <cstdio>
#include <ctime>

#include "tavri/utils/LocalClock.h"

namespace tavri {

LoggingCallback::LoggingCallback(std::ostream& stream) : stream_(stream) {}

void LoggingCallback::writeTimeStamp() {
  if (!logTime_) return;
  const std::tm local = utils::LocalClock::now();
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d  ", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  stream_ << text;
}

bool LoggingCallback::progress(double percent) {
  // Only a jump of more than 10 points beyond the previous call is worth a line.
  if (percent > lastProgress_ + 10.0 && logProgress_) {
    writeTimeStamp();
    stream_ << percent << std::endl;
  }
  lastProgress_ = percent;
  return false;
}

void LoggingCallback::status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) {
  lastProgress_ = 0.0;
  // An empty line between steps; never before the first one (last step starts at the maximum).
  if (step > lastStep_) stream_ << "\n";
  writeTimeStamp();
  if (step != lastStep_) stream_ << "Started step " << step + 1 << " of " << lastStepIndex + 1 << " : ";
  stream_ << text << std::endl;
  lastStep_ = step;
}

void LoggingCallback::warning(const std::string& text) {
  writeTimeStamp();
  stream_ << "Warning: " << text << "\n";
}

void LoggingCallback::finished() {
  writeTimeStamp();
  stream_ << "Finished" << std::endl;
}

void LoggingCallback::onError(const std::string& text) {
  writeTimeStamp();
  stream_ << "Error: " << text << "\n";
}

}  // namespace tavri
