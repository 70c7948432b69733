/*
 * Reports the space on the volume behind a path. Both functions make the path absolute, move up
 * from it where needed and ask the platform layer; getFreeDiskSpace turns an exception into a
 * number, while logDiskSpace lets it through.
 */
#include "tavri/utils/DiskSpace.h"

#include <filesystem>

#include "tavri/platform/DiskSpace.h"
#include "tavri/utils/ByteSize.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Logger.h"

namespace tavri::utils {

std::uint64_t getFreeDiskSpace(const std::string& path) {
  namespace fs = std::filesystem;
  try {
    fs::path location = fs::absolute(fs::path(utf8ToLocal8Bit(path)));
    // Climbs a single level, unlike the loop in logDiskSpace: for a missing /data/new/a.bin that
    // is /data/new, whether or not it exists.
    if (!fs::is_directory(location)) location = location.parent_path();
    return platform::queryDiskSpace(location.string()).available;
  } catch (...) {
    return 0;
  }
}

void logDiskSpace(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return;
  // The volume is that of the nearest existing folder on the way up, as a drive root would be.
  fs::path location = fs::absolute(fs::path(utf8ToLocal8Bit(path)));
  while (!fs::exists(location) && location.has_relative_path()) location = location.parent_path();
  const platform::DiskSpace space = platform::queryDiskSpace(location.string());
  Logger logger("CheckDiskSpace");
  logger.info() << "Available: " << formatByteSize(space.available);
  logger.info() << "Capacity: " << formatByteSize(space.capacity);
}

}  // namespace tavri::utils
