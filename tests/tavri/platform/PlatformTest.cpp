#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tavri/platform/DiskSpace.h"
#include "tavri/platform/DriveKind.h"
#include "tavri/platform/OpenFilePath.h"
#include "tavri/platform/ProgramPath.h"
#include "tavri/platform/SystemMemory.h"
#include "tavri/platform/WholeFileLock.h"
#include "tests/support/TempDir.h"

namespace tavri::platform {
namespace {

TEST(WholeFileLock, SecondOpenInThisOrAChildProcessIsRefusedUntilUnlocked) {
  test::TempDir dir;
  const std::string path = dir.file("project.tvl");
  std::ofstream(path) << "x";
  const int first = ::open(path.c_str(), O_RDWR);
  const int second = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(first, 0);
  ASSERT_EQ(lockWholeFile(first), 0);
  EXPECT_EQ(lockWholeFile(second), EAGAIN);

  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::_exit(lockWholeFile(fd) == EAGAIN ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  unlockWholeFile(first);
  EXPECT_EQ(lockWholeFile(second), 0);
  ::close(first);
  ::close(second);
}

TEST(OpenFilePath, GivesTheFinalPathOfADescriptor) {
  test::TempDir dir;
  const std::string path = dir.file("a.txt");
  std::ofstream(path) << "x";
  std::filesystem::create_symlink(path, dir.file("link.txt"));
  const int fd = ::open(dir.file("link.txt").c_str(), O_RDONLY);
  EXPECT_EQ(getOpenFilePath(fd), std::filesystem::canonical(path).string());
  ::close(fd);
  EXPECT_EQ(getOpenFilePath(-1), std::nullopt);
}

TEST(DiskSpace, ExistingAndMissingPaths) {
  const DiskSpace space = queryDiskSpace("/");
  EXPECT_GT(space.capacity, 0u);
  EXPECT_LE(space.available, space.capacity);
  EXPECT_THROW(queryDiskSpace("/no/such/folder"), std::system_error);
}

TEST(DriveKind, ClassifiesByFileSystem) {
  if (std::filesystem::exists("/dev/shm")) {
    EXPECT_EQ(queryDriveKind("/dev/shm"), DriveKind::RamDisk);
  }
  EXPECT_EQ(queryDriveKind("/no/such/folder"), DriveKind::Unknown);
}

TEST(SystemMemory, ReportsPlausibleFigures) {
  EXPECT_GT(getTotalPhysicalMemory(), 0u);
  EXPECT_LE(getAvailablePhysicalMemory(), getTotalPhysicalMemory());
  EXPECT_GT(getWorkingSetSize(), 0u);
}

TEST(ProgramPath, IsThisTestExecutable) {
  EXPECT_EQ(std::filesystem::path(getProgramPath()).filename(), "tavri_platform_tests");
}

}  // namespace
}  // namespace tavri::platform
