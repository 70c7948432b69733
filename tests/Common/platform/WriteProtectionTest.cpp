/*
 * Switches a file's permission bits and checks that write protection follows the owner's write
 * bit.
 */
#include "Common/platform/WriteProtection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Also as root, who may write every file: the owner's write bit decides first.
TEST(WriteProtection, HoldsForFilesWithoutTheOwnersWriteBitOnly) {
  tavri::test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  std::ofstream(file) << "x";
  const QString path = QString::fromStdString(file);
  EXPECT_FALSE(WriteProtection::isWriteProtected(path));
  // 0444 leaves everyone only reading; 0644 below gives the write bit back to the owner alone.
  fs::permissions(file, fs::perms(0444));
  EXPECT_TRUE(WriteProtection::isWriteProtected(path));
  fs::permissions(file, fs::perms(0644));
  EXPECT_FALSE(WriteProtection::isWriteProtected(path));
  // A file that does not exist counts as not protected.
  EXPECT_FALSE(WriteProtection::isWriteProtected(QString::fromStdString(dir.file("missing.tvl"))));
}

}  // namespace
