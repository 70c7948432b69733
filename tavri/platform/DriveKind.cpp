#include "tavri/platform/DriveKind.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <fstream>

namespace tavri::platform {
namespace {

// Magic numbers of file systems that <linux/magic.h> does not list.
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;  // sshfs and other user-space mounts are remote in practice
constexpr long kCephMagic = 0x00C36400;
constexpr long kAfsMagic = 0x5346414F;
constexpr long kUdfMagic = 0x15013346;

bool isRemovableBlockDevice(dev_t device) {
  // /sys/dev/block/M:m is the partition or the disk; "removable" sits on the disk.
  const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (const char* candidate : {"/removable", "/../removable"}) {
    std::ifstream in(base + candidate);
    int flag = 0;
    if (in >> flag) return flag == 1;
  }
  return false;
}

}  // namespace

DriveKind queryDriveKind(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return DriveKind::Unknown;
  switch (static_cast<long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case kCifsMagic:
    case kSmb2Magic:
    case kFuseMagic:
    case kCephMagic:
    case kAfsMagic:
    case CODA_SUPER_MAGIC:
      return DriveKind::Network;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return DriveKind::RamDisk;
    case ISOFS_SUPER_MAGIC:
    case kUdfMagic:
      return DriveKind::Optical;
    default:
      break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && major(st.st_dev) != 0 && isRemovableBlockDevice(st.st_dev)) {
    return DriveKind::Removable;
  }
  return DriveKind::Fixed;
}

}  // namespace tavri::platform
