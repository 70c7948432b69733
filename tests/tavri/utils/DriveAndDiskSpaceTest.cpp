/*
 * Checks how a path is classified by the kind of drive it lies on, and how much space is reported
 * and logged for it. The tests run on the real file system, so they compare sizes within a
 * tolerance and match log lines by pattern instead of expecting fixed figures. Paths that don't
 * exist are part of the contract, and each function answers them in its own way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tavri/platform/DiskSpace.h"
#include "tavri/utils/DiskSpace.h"
#include "tavri/utils/DriveType.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace tavri::utils {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

std::string printed(DriveType type) {
  std::ostringstream out;
  out << type;
  return out.str();
}

TEST(DriveType, PrintsItsNameAndRefusesOtherValues) {
  EXPECT_EQ(printed(DriveType::Unknown), "Unknown");
  EXPECT_EQ(printed(DriveType::Removable), "Removable");
  EXPECT_EQ(printed(DriveType::Fixed), "Fixed");
  EXPECT_EQ(printed(DriveType::Network), "Network");
  EXPECT_EQ(printed(DriveType::Optic), "Optic");
  EXPECT_EQ(printed(DriveType::RamDisk), "RamDisk");
  try {
    // 6 matches none of the six values printed above, so the operator has to throw rather than
    // write a number or nothing.
    printed(static_cast<DriveType>(6));
    FAIL() << "a value outside the enumeration was printed";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr(": Case not implemented (false)-- Tavri lib backtrace:"));
  }
}

TEST(DriveType, ClassifiesByMountTypeAndTakesAShareForTheNetwork) {
  // A shared memory folder is held in RAM on Linux; where there is none, this check is skipped.
  if (std::filesystem::exists("/dev/shm")) {
    EXPECT_EQ(getDriveType("/dev/shm"), DriveType::RamDisk);
  }
  EXPECT_EQ(getDriveType("/no/such/folder"), DriveType::Unknown);
  // With the escapes resolved, the path starts with two backslashes, and that alone makes it a
  // share: it doesn't exist here, yet it isn't Unknown like the folder above.
  EXPECT_EQ(getDriveType("\\\\fileserver\\projects\\"), DriveType::Network) << "a share the platform cannot tell";
  EXPECT_EQ(getDriveType("\\fileserver"), DriveType::Unknown) << "one backslash is no share";
}

TEST(DiskSpace, AFileAndANewPathAreMeasuredAtTheirFolder) {
  test::TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is on disk before it is
  // measured.
  std::ofstream(dir.file("a.tvl")) << "x";
  const std::uint64_t folder = getFreeDiskSpace(dir.path().string());
  EXPECT_GT(folder, 0u);
  // Other programs write on the same volume meanwhile: equal up to what they may have written.
  const double tolerance = 64.0 * 1024 * 1024;
  EXPECT_NEAR(static_cast<double>(getFreeDiskSpace(dir.file("a.tvl"))), static_cast<double>(folder), tolerance);
  EXPECT_NEAR(static_cast<double>(getFreeDiskSpace(dir.file("new.tvl"))), static_cast<double>(folder), tolerance);
  EXPECT_NEAR(static_cast<double>(folder),
              static_cast<double>(platform::queryDiskSpace(dir.path().string()).available), tolerance)
      << "the space a user may use, not the raw free space";
}

TEST(DiskSpace, UnreachablePathsCountAsFull) {
  test::TempDir dir;
  // Only the last part of a path may be missing: "new.tvl" above is measured at its existing
  // folder, while here the folder is missing as well and the result is 0.
  EXPECT_EQ(getFreeDiskSpace(dir.file("missing/folder/a.tvl")), 0u);
  EXPECT_EQ(getFreeDiskSpace("/no/such/folder/a.tvl"), 0u);
}

TEST(DiskSpace, LogsAvailableSpaceAndCapacity) {
  test::TempDir dir;
  test::LogCapture capture;
  logDiskSpace("");
  EXPECT_TRUE(capture.messages("CheckDiskSpace").empty()) << "nothing for an empty path";
  // Unlike getFreeDiskSpace, which gives 0 for such a path, logging still reports both figures
  // when several folders are missing.
  logDiskSpace(dir.file("not/yet/there.tvl"));
  const auto lines = capture.messages("CheckDiskSpace");
  ASSERT_EQ(lines.size(), 2u);
  // MatchesRegex has to match the whole line, so nothing may follow the unit.
  EXPECT_THAT(lines[0], MatchesRegex("Available: [0-9]+\\.[0-9][0-9] (B|KB|MB|GB|TB|PB)"));
  EXPECT_THAT(lines[1], MatchesRegex("Capacity: [0-9]+\\.[0-9][0-9] (B|KB|MB|GB|TB|PB)"));
}

}  // namespace
}  // namespace tavri::utils
