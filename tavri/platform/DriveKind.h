#pragma once

#include <string>

namespace tavri::platform {

/// Kind of storage that holds a path; classified by the type of the mounted file system.
enum class DriveKind { Unknown, Removable, Fixed, Network, Optical, RamDisk };

/// Unknown for a path that does not exist.
DriveKind queryDriveKind(const std::string& path);

}  // namespace tavri::platform
