#include "tavri/utils/FileLockingTable.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/platform/OpenFilePath.h"

namespace tavri::utils {
namespace {

// Never destroyed: locks released while the process's statics go away still take it.
std::mutex& fileLockingTableMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// Constant-initialised, so usable before and after its own dynamic lifetime.
struct FileLockingTableHolder {
  std::shared_ptr<FileLockingTable> table;
  bool destroyed = false;
  ~FileLockingTableHolder() {
    std::shared_ptr<FileLockingTable> last;
    {
      std::lock_guard<std::mutex> guard(fileLockingTableMutex());
      last.swap(table);
      destroyed = true;
    }
    // Dropped outside the mutex: the table's destructor takes it.
  }
};

FileLockingTableHolder fileLockingTableHolder;

}  // namespace

std::weak_ptr<FileLockingTable> FileLockingTable::instance() {
  std::lock_guard<std::mutex> guard(fileLockingTableMutex());
  if (!fileLockingTableHolder.table && !fileLockingTableHolder.destroyed) {
    fileLockingTableHolder.table = std::make_shared<FileLockingTable>();
  }
  return fileLockingTableHolder.table;
}

std::shared_ptr<FileLock> FileLockingTable::lock(int handle) {
  std::lock_guard<std::mutex> guard(fileLockingTableMutex());
  if (locks_.count(handle) != 0) {
    const auto path = platform::getOpenFilePath(handle);
    throw std::runtime_error("File is already locked: " +
                             (path ? *path : "(descriptor " + std::to_string(handle) + ", path unknown)"));
  }
  // The callback is set only once the entry is in: should the insertion fail, the lock dies
  // here under the mutex and must not call back into the table.
  auto fileLock = std::make_shared<FileLock>(handle, FileLock::ReleaseCallback());
  locks_.emplace(handle, fileLock);
  fileLock->releaseCallback_ = [](int releasedHandle) {
    if (auto table = instance().lock()) table->remove(releasedHandle);
  };
  return fileLock;
}

void FileLockingTable::remove(int handle) {
  std::shared_ptr<FileLock> released;
  {
    std::lock_guard<std::mutex> guard(fileLockingTableMutex());
    auto found = locks_.find(handle);
    if (found == locks_.end()) return;
    released = std::move(found->second);
    locks_.erase(found);
  }
  // Should the caller not hold its own reference, the lock dies here, outside the mutex.
}

FileLockingTable::~FileLockingTable() {
  std::vector<std::shared_ptr<FileLock>> remaining;
  {
    std::lock_guard<std::mutex> guard(fileLockingTableMutex());
    for (auto& entry : locks_) {
      entry.second->releaseCallback_ = nullptr;
      remaining.push_back(std::move(entry.second));
    }
    locks_.clear();
  }
  // Locks nobody else holds are unlocked here.
}

}  // namespace tavri::utils
