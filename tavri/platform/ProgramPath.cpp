/*
 * Reads the running program's path from the /proc/self/exe link.
 */
#include "tavri/platform/ProgramPath.h"

#include <unistd.h>

#include <climits>

namespace tavri::platform {

std::string getProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
  // A completely filled buffer may hold a cut path.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer)) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace tavri::platform
