#include "tavri/utils/TimeStamp.h"

#include <ctime>

namespace tavri::utils {

std::string getTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof(text), "%y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace tavri::utils
