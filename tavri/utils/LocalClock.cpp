#include "tavri/utils/LocalClock.h"

#include <mutex>

namespace tavri::utils {

namespace {

std::mutex localClockMutex;
LocalClock::Source localClockSource;

std::tm localClockSystemTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::tm LocalClock::now() {
  Source source;
  {
    std::lock_guard<std::mutex> lock(localClockMutex);
    source = localClockSource;
  }
  // Called outside the lock: a source may itself be slow or read other clocks.
  return source ? source() : localClockSystemTime();
}

LocalClock::Source LocalClock::setSource(Source source) {
  std::lock_guard<std::mutex> lock(localClockMutex);
  std::swap(localClockSource, source);
  return source;
}

}  // namespace tavri::utils
