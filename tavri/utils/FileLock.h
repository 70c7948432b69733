#pragma once

#include <functional>
#include <memory>

namespace tavri::utils {

/// Exclusive lock over the whole of an open file. While it lives, no other open of the file,
/// in this process or another, can take the lock. Always held by shared pointer.
class FileLock : public std::enable_shared_from_this<FileLock> {
public:
  /// Called with the handle after the file has been unlocked.
  using ReleaseCallback = std::function<void(int handle)>;

  /// Locks the whole file of the descriptor; throws std::runtime_error
  /// "Unable to create lock for file. <errno>" when the lock is refused.
  FileLock(int handle, ReleaseCallback releaseCallback);
  /// Unlocks the file, then calls the release callback. The descriptor stays open.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  int getHandle() const { return handle_; }

private:
  friend class FileLockingTable;

  ReleaseCallback releaseCallback_;
  int handle_;
};

}  // namespace tavri::utils
