/*
 * Maps a file in the constructor and unmaps it in the destructor, which goes by data_: it stays
 * null unless mmap succeeded.
 */
#include "tavri/platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tavri::platform {

MappedFile::MappedFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "open " + path);
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    // close may overwrite errno, so the cause is saved first. A throwing constructor runs no
    // destructor, so the descriptor has to be closed here.
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "fstat " + path);
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
  // mmap refuses a length of zero, so an empty file skips it.
  if (size_ > 0) {
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "mmap " + path);
    }
    data_ = static_cast<const char*>(mapped);
  }
  // The mapping keeps the file's contents reachable without the descriptor.
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) {
    ::munmap(const_cast<char*>(data_), size_);
  }
}

}  // namespace tavri::platform
