#include "tavri/platform/WholeFileLock.h"

#include <fcntl.h>

#include <cerrno>

namespace tavri::platform {
namespace {

int setOfdLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however it grows
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

}  // namespace

int lockWholeFile(int fd) {
  // A read-only descriptor cannot take a write lock; fall back to a read lock, which still
  // conflicts with every other holder's write lock.
  const int result = setOfdLock(fd, F_WRLCK);
  if (result == EBADF) return setOfdLock(fd, F_RDLCK);
  return result;
}

void unlockWholeFile(int fd) { setOfdLock(fd, F_UNLCK); }

}  // namespace tavri::platform
