/*
 * Asks the kernel for a descriptor's path through its link under /proc/self/fd.
 */
#include "tavri/platform/OpenFilePath.h"

#include <unistd.h>

#include <climits>

namespace tavri::platform {

std::optional<std::string> getOpenFilePath(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer));
  // readlink cuts a long path without an error, so a full buffer counts as unknown.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer)) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace tavri::platform
