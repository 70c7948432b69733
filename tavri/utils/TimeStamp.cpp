/*
 * Formats the local clock's time into a fixed buffer, whose 32 bytes hold the 17 characters and
 * their terminator.
 */
#include "tavri/utils/TimeStamp.h"

#include <ctime>

#include "tavri/utils/LocalClock.h"

namespace tavri::utils {

std::string getTimeStamp() {
  const std::tm local = LocalClock::now();
  char text[32];
  const std::size_t length = std::strftime(text, sizeof(text), "%y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace tavri::utils
