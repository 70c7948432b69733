#pragma once

#include <map>
#include <memory>

#include "tavri/utils/FileLock.h"

namespace tavri::utils {

/// The process-wide table of whole-file locks on open files, one per file descriptor.
class FileLockingTable {
public:
  /// The single table, created on first use; empty once the process's statics are gone.
  static std::weak_ptr<FileLockingTable> instance();

  /// Locks the whole file of the descriptor and records the lock. Throws std::runtime_error
  /// "File is already locked: <path>" when the descriptor is locked already, and the lock's
  /// "Unable to create lock for file. <errno>" when another open of the file holds it.
  std::shared_ptr<FileLock> lock(int handle);
  /// Forgets the lock of the descriptor, if any; the file is unlocked when its last holder
  /// lets the lock go.
  void remove(int handle);

  FileLockingTable() = default;
  ~FileLockingTable();
  FileLockingTable(const FileLockingTable&) = delete;
  FileLockingTable& operator=(const FileLockingTable&) = delete;

private:
  std::map<int, std::shared_ptr<FileLock>> locks_;
};

}  // namespace tavri::utils
