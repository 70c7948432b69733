#pragma once

#include <cstdint>
#include <string>

namespace tavri::utils {

/// Bytes available to the calling user on the volume that holds a path (UTF-8). A file or a
/// path that does not exist yet is measured at its folder. 0 on any file-system error, so an
/// unreachable volume counts as full.
std::uint64_t getFreeDiskSpace(const std::string& path);

/// Logs the available space and the capacity of the volume that holds a path on the channel
/// "CheckDiskSpace"; nothing for an empty path. File-system errors reach the caller.
void logDiskSpace(const std::string& path);

}  // namespace tavri::utils
