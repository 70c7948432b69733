#pragma once

#include <ostream>
#include <string>

namespace tavri::utils {

/// Kind of drive a path lies on; network and removable drives are warned about when a project
/// is opened from them.
enum class DriveType { Unknown = 0, Removable = 1, Fixed = 2, Network = 3, Optic = 4, RamDisk = 5 };

/// Writes the printed name ("Unknown", "Removable", "Fixed", "Network", "Optic", "RamDisk");
/// any other value is an assertion failure "Case not implemented".
std::ostream& operator<<(std::ostream& out, DriveType type);

/// Classifies a path by the file system mounted there. Unknown for a path that does not exist,
/// except that a path beginning with two backslashes (a UNC share) counts as Network.
DriveType getDriveType(const std::string& path);

}  // namespace tavri::utils
