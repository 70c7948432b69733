#include "tavri/platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tavri::platform {

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle_ < 0) {
    throw std::system_error(errno, std::generic_category(), "open " + path);
  }
  struct stat status {};
  if (::fstat(handle_, &status) != 0) {
    const int error = errno;
    ::close(handle_);
    throw std::system_error(error, std::generic_category(), "fstat " + path);
  }
  // A folder opens as a file would, and would fail only at its first read.
  if (S_ISDIR(status.st_mode)) {
    ::close(handle_);
    throw std::system_error(EISDIR, std::generic_category(), "open " + path);
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
  // Spectra are read front to back: a larger read-ahead keeps the reads ahead of the disk.
  (void)::posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

ReadOnlyFile::~ReadOnlyFile() { ::close(handle_); }

void ReadOnlyFile::readAt(std::uint64_t offset, std::uint64_t count, void* buffer) const {
  auto* target = static_cast<char*>(buffer);
  while (count > 0) {
    const ssize_t got = ::pread(handle_, target, count, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read " + path_);
    }
    if (got == 0) {
      throw std::runtime_error("The file " + path_ + " ends at byte " + std::to_string(offset) +
                               ", before the data to be read there.");
    }
    target += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::uint64_t>(got);
  }
}

}  // namespace tavri::platform
