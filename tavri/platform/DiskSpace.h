#pragma once

#include <cstdint>
#include <string>

namespace tavri::platform {

/// Space of the volume that holds a path, in bytes.
struct DiskSpace {
  std::uint64_t available = 0;  ///< usable by the calling (non-privileged) user
  std::uint64_t capacity = 0;
};

/// Queries the volume of an existing path; throws std::system_error on failure.
DiskSpace queryDiskSpace(const std::string& path);

}  // namespace tavri::platform
