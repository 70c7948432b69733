/*
 * Turns one statvfs call into byte counts, or into a system_error with errno and the path.
 */
#include "tavri/platform/DiskSpace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <system_error>

namespace tavri::platform {

DiskSpace queryDiskSpace(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) {
    throw std::system_error(errno, std::generic_category(), "statvfs " + path);
  }
  DiskSpace space;
  // Both counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 give 4096000 bytes.
  space.available = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  space.capacity = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
  return space;
}

}  // namespace tavri::platform
