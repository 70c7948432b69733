/*
 * Translates the platform layer's drive kinds into the program's own and gives each a printable
 * name.
 */
#include "tavri/utils/DriveType.h"

#include "tavri/Assert.h"
#include "tavri/platform/DriveKind.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::utils {

std::ostream& operator<<(std::ostream& out, DriveType type) {
  switch (type) {
    case DriveType::Unknown:
      return out << "Unknown";
    case DriveType::Removable:
      return out << "Removable";
    case DriveType::Fixed:
      return out << "Fixed";
    case DriveType::Network:
      return out << "Network";
    case DriveType::Optic:
      return out << "Optic";
    case DriveType::RamDisk:
      return out << "RamDisk";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer, since each
  // case returns.
  TAVRI_FAIL("Case not implemented");
}

DriveType getDriveType(const std::string& path) {
  switch (platform::queryDriveKind(path)) {
    case platform::DriveKind::Removable:
      return DriveType::Removable;
    case platform::DriveKind::Fixed:
      return DriveType::Fixed;
    case platform::DriveKind::Network:
      return DriveType::Network;
    case platform::DriveKind::Optical:
      return DriveType::Optic;
    case platform::DriveKind::RamDisk:
      return DriveType::RamDisk;
    case platform::DriveKind::Unknown:
      // Leaves the switch for the path test below; the spelling of a path counts only when the
      // platform has no answer.
      break;
  }
  return startsWith(path, "\\\\") ? DriveType::Network : DriveType::Unknown;
}

}  // namespace tavri::utils
