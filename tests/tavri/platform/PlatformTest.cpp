#include <fcntl.h>
#include <sched.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

struct DiskSpacePythonReading {
  std::uint64_t available = 0;
  std::uint64_t capacity = 0;
};

// Python's os.statvfs of the folder: the same figures read by other code.
DiskSpacePythonReading diskSpaceByPython(const test::TempDir& dir) {
  const std::string output = dir.file("statvfs.txt");
  const std::string command = "/usr/bin/python3 -c 'import os, sys; s = os.statvfs(sys.argv[1]); "
                              "print(s.f_bavail * s.f_frsize, s.f_blocks * s.f_frsize)' '" +
                              dir.path().string() + "' > '" + output + "'";
  DiskSpacePythonReading reading;
  if (std::system(command.c_str()) != 0 || !(std::ifstream(output) >> reading.available >> reading.capacity)) {
    ADD_FAILURE() << "python3 could not read the free space";
  }
  return reading;
}

TEST(DiskSpace, ExistingAndMissingPaths) {
  test::TempDir dir;
  const DiskSpacePythonReading before = diskSpaceByPython(dir);
  const DiskSpace space = queryDiskSpace(dir.path().string());
  const DiskSpacePythonReading after = diskSpaceByPython(dir);
  EXPECT_EQ(space.capacity, before.capacity);
  // Other tests and builds write and delete files on this volume meanwhile: ours must lie between
  // the readings before and after it, give or take what a busy machine writes in the moment
  // between two readings. The gibibyte is far below the reserved blocks (the space only root
  // may use) or a unit slip, the faults this catches.
  constexpr std::uint64_t kSlack = 1ull << 30;
  const std::uint64_t low = std::min(before.available, after.available);
  const std::uint64_t high = std::max(before.available, after.available);
  EXPECT_GE(space.available + kSlack, low);
  EXPECT_LE(space.available, high + kSlack);
  EXPECT_THAT(
      [&] { queryDiskSpace("/no/such/folder"); },
      testing::ThrowsMessage<std::system_error>(testing::StrEq("statvfs /no/such/folder: No such file or directory")));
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

// Asked again, the figure is today's, not the first one read.
TEST(SystemMemory, TheWorkingSetFollowsTouchedMemory) {
  const std::uint64_t before = getWorkingSetSize();
  constexpr std::size_t bytes = 64u << 20;
  std::vector<char> block(bytes, 1);
  const std::uint64_t after = getWorkingSetSize();
  EXPECT_GE(after, before + bytes - (4u << 20)) << "before " << before << ", after " << after;
  EXPECT_EQ(block[bytes / 2], 1);
}

// The mapping of [begin, end) in /proc/self/smaps with its flags: "start-end flags".
std::string systemMemoryMappingFlags(std::uintptr_t begin, std::uintptr_t end) {
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t stop = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> start >> dash >> stop && dash == '-' && line.find(' ') != std::string::npos) {
      inside = start < end && begin < stop;
      if (inside && (start > begin || stop < end)) return "split at " + line.substr(0, line.find(' '));
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.find(" hg") != std::string::npos ? "huge pages" : "no huge pages";
    }
  }
  return "not mapped";
}

TEST(SystemMemory, AsksForHugePagesOnlyForTheWholeOnesInside) {
  constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
  void* const mapping = ::mmap(nullptr, 8 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  const auto base = (reinterpret_cast<std::uintptr_t>(mapping) + kHuge - 1) & ~(kHuge - 1);
  // From just after one huge page boundary to just before the fourth: only [2, 3) is whole.
  preferHugePages(reinterpret_cast<void*>(base + kHuge + 100), 2 * kHuge);
  EXPECT_EQ(systemMemoryMappingFlags(base + 2 * kHuge, base + 3 * kHuge), "huge pages");
  EXPECT_EQ(systemMemoryMappingFlags(base + kHuge, base + 2 * kHuge), "no huge pages");
  EXPECT_EQ(systemMemoryMappingFlags(base + 3 * kHuge, base + 4 * kHuge), "no huge pages");
  preferHugePages(reinterpret_cast<void*>(base + 5 * kHuge + 1), kHuge);  // no whole page: nothing
  EXPECT_EQ(systemMemoryMappingFlags(base + 5 * kHuge, base + 6 * kHuge), "no huge pages");
  ::munmap(mapping, 8 * kHuge);
}

TEST(SystemMemory, UsableCoresFollowTheThreadsAffinity) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(getUsableCoreCount(), static_cast<unsigned>(CPU_COUNT(&all)));
  // Narrowed on a thread of its own, as taskset narrows a whole program.
  unsigned narrowed = 0;
  std::thread([&] {
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (::sched_setaffinity(0, sizeof(one), &one) == 0) narrowed = getUsableCoreCount();
  }).join();
  EXPECT_EQ(narrowed, 1U);
}

// Which pages of [begin, begin + bytes) are in memory, one flag per page.
std::vector<bool> systemMemoryResident(void* begin, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> flags((bytes + page - 1) / page);
  if (::mincore(begin, bytes, flags.data()) != 0) return {};
  std::vector<bool> resident;
  for (unsigned char flag : flags) resident.push_back((flag & 1) != 0);
  return resident;
}

// Large buffers are touched all over from several threads, small ones (and any on one core)
// are left to their first use; either way what was written stays.
TEST(SystemMemory, TouchingPagesInParallelKeepsTheirContents) {
  constexpr std::size_t kMiB = 1024 * 1024;
  for (const std::size_t bytes : {8 * kMiB, 64 * kMiB}) {
    void* const mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* const bytesAt = static_cast<unsigned char*>(mapping);
    const std::vector<std::size_t> written{0, bytes - 1};
    for (const std::size_t offset : written) bytesAt[offset] = 0xA5;
    touchPagesInParallel(mapping, bytes);
    const std::vector<bool> resident = systemMemoryResident(mapping, bytes);
    ASSERT_FALSE(resident.empty());
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // 3 MiB lies in another 2 MiB page than anything written, whatever pages the system uses.
    if (bytes >= 32 * kMiB && getUsableCoreCount() >= 2) {
      EXPECT_EQ(std::count(resident.begin(), resident.end(), true), static_cast<long>(resident.size()));
    } else {
      EXPECT_FALSE(resident[3 * kMiB / page]);
    }
    for (const std::size_t offset : written) EXPECT_EQ(bytesAt[offset], 0xA5) << offset;
    EXPECT_EQ(bytesAt[1], 0);
    EXPECT_EQ(bytesAt[bytes / 2], 0);
    ::munmap(mapping, bytes);
  }
}

TEST(ProgramPath, IsThisTestExecutable) {
  EXPECT_EQ(std::filesystem::path(getProgramPath()).filename(), "tavri_platform_tests");
}

}  // namespace
}  // namespace tavri::platform
