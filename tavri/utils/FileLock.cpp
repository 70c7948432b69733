#include "tavri/utils/FileLock.h"

#include <stdexcept>
#include <string>

#include "tavri/platform/WholeFileLock.h"

namespace tavri::utils {

FileLock::FileLock(int handle, ReleaseCallback releaseCallback)
    : releaseCallback_(std::move(releaseCallback)), handle_(handle) {
  const int error = platform::lockWholeFile(handle_);
  if (error != 0) throw std::runtime_error("Unable to create lock for file. " + std::to_string(error));
}

FileLock::~FileLock() {
  platform::unlockWholeFile(handle_);
  if (releaseCallback_) {
    try {
      releaseCallback_(handle_);
    } catch (...) {
      // Releasing a lock must never end the program; the file is unlocked already.
    }
  }
}

}  // namespace tavri::utils
