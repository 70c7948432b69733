/*
 * Checks that a file can be locked once only, whether the second attempt comes through the same
 * handle, another handle or another process. A lock has two kinds of owner, the table's entry and
 * the reference given to the caller, and the file is unlocked when the last of them is gone. The
 * table is shared by the whole process, so the fixture clears its entries after each test.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tavri/utils/FileLock.h"
#include "tavri/utils/FileLockingTable.h"
#include "tests/support/TempDir.h"

namespace tavri::utils {
namespace {

// Drops the returned lock at once, but the table keeps its reference: after "locked" the handle
// goes on holding the file until it is removed.
std::string lockMessage(int handle) {
  try {
    FileLockingTable::instance().lock()->lock(handle);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "locked";
}

class FileLockingTableTest : public testing::Test {
protected:
  void SetUp() override {
    path_ = dir_.file("project.tvl");
    std::ofstream(path_) << "data";
    // Two separate opens, not a duplicated handle: the locks taken through them can then conflict
    // within one process.
    first_ = ::open(path_.c_str(), O_RDWR);
    second_ = ::open(path_.c_str(), O_RDWR);
    ASSERT_GE(first_, 0);
    ASSERT_GE(second_, 0);
  }
  void TearDown() override {
    // Entries go before the handles are closed. The system gives a closed number out again, and a
    // later test would find its new handle already locked.
    auto table = FileLockingTable::instance().lock();
    table->remove(first_);
    table->remove(second_);
    ::close(first_);
    ::close(second_);
  }

  test::TempDir dir_;
  std::string path_;
  int first_ = -1;
  int second_ = -1;
};

TEST_F(FileLockingTableTest, TheSameHandleTwiceNamesTheFileAndKeepsTheFirstLock) {
  auto table = FileLockingTable::instance().lock();
  ASSERT_TRUE(table);
  const auto lock = table->lock(first_);
  EXPECT_EQ(lock->getHandle(), first_);
  EXPECT_EQ(lockMessage(first_), "File is already locked: " + std::filesystem::canonical(path_).string());
  EXPECT_EQ(lockMessage(second_), "Unable to create lock for file. " + std::to_string(EAGAIN))
      << "the first lock still holds";
}

TEST_F(FileLockingTableTest, AnotherProcessCannotLockTheFile) {
  const auto lock = FileLockingTable::instance().lock()->lock(first_);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child inherits a copy of the table, but this handle has a new number that isn't in it,
    // so the refusal comes from the system's lock on the file.
    const int handle = ::open(path_.c_str(), O_RDWR);
    const std::string expected = "Unable to create lock for file. " + std::to_string(EAGAIN);
    ::_exit(lockMessage(handle) == expected ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFEXITED comes first because the exit status means something only if the child wasn't ended
  // by a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FileLockingTableTest, RemoveThenReleaseUnlocksAndUnknownHandlesAreIgnored) {
  auto table = FileLockingTable::instance().lock();
  table->remove(12345);  // never locked: nothing happens
  auto lock = table->lock(first_);
  table->remove(first_);
  EXPECT_EQ(lockMessage(second_), "Unable to create lock for file. " + std::to_string(EAGAIN))
      << "the caller's reference still holds the lock";
  // The last reference goes here. The next call locks through the second handle and stays in the
  // table, which is why the first handle is refused afterwards.
  lock.reset();
  EXPECT_EQ(lockMessage(second_), "locked");
  EXPECT_EQ(lockMessage(first_), "Unable to create lock for file. " + std::to_string(EAGAIN));
}

TEST_F(FileLockingTableTest, ALockDroppedWithoutRemoveStaysInTheTableUntilRemoved) {
  auto table = FileLockingTable::instance().lock();
  table->lock(first_).reset();  // the table keeps its own reference
  EXPECT_THAT(lockMessage(first_), testing::StartsWith("File is already locked: "));
  table->remove(first_);
  EXPECT_EQ(lockMessage(second_), "locked") << "removing the last reference unlocked the file";
}

TEST_F(FileLockingTableTest, ALockOutsideTheTableCallsBackAfterUnlocking) {
  int released = -1;
  {
    // Made directly, the lock has no entry in the table, so the end of the scope is enough to free
    // the file. The callback is given the handle; -1 can't be a valid one.
    FileLock lock(first_, [&](int handle) { released = handle; });
    EXPECT_EQ(lockMessage(second_), "Unable to create lock for file. " + std::to_string(EAGAIN));
  }
  EXPECT_EQ(released, first_);
  EXPECT_EQ(lockMessage(second_), "locked");
}

}  // namespace
}  // namespace tavri::utils
