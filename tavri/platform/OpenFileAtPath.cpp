/*
 * Compares device and inode together, since inode numbers repeat across devices; stat follows
 * symbolic links to the file itself.
 */
#include "tavri/platform/OpenFileAtPath.h"

#include <sys/stat.h>

namespace tavri::platform {

bool isOpenFileAtPath(int fd, const std::string& path) {
  struct stat open {};
  struct stat named {};
  if (::fstat(fd, &open) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace tavri::platform
