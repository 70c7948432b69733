/*
 * Checks that a file is read whole as bytes, with its extension, dot included, as its type. Files
 * written to a temporary directory cover the normal cases; a missing path, a directory and a file
 * shorter than its reported size must fail with the path in the message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tavri/ms/FileBytes.h"
#include "tests/support/TempDir.h"

namespace tavri::ms {
namespace {

void fileBytesWrite(const std::string& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so the content is in the file before
  // a test reads it.
  std::ofstream(path, std::ios::binary) << content;
}

TEST(FileBytes, ReadsTheWholeFileWithItsExtensionAsType) {
  test::TempDir dir;
  // The length 11 is given because the content has a zero byte inside, at which the literal would
  // otherwise end.
  const std::string content("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
  fileBytesWrite(dir.file("photo.png"), content);
  const auto record = readFileBytes(dir.file("photo.png"));
  EXPECT_EQ(std::string(record.bytes.begin(), record.bytes.end()), content);
  EXPECT_EQ(record.type, ".png");

  fileBytesWrite(dir.file("empty.tif"), "");
  EXPECT_TRUE(readFileBytes(dir.file("empty.tif")).bytes.empty());
  EXPECT_EQ(readFileBytes(dir.file("empty.tif")).type, ".tif");

  fileBytesWrite(dir.file("scan"), "abc");
  EXPECT_EQ(readFileBytes(dir.file("scan")).type, "");
}

TEST(FileBytes, FailsWithTheFileNameWhenTheFileCannotBeReadWhole) {
  test::TempDir dir;
  for (const std::string& path : {dir.file("missing.png"), dir.path().string()}) {
    EXPECT_THAT([&] { readFileBytes(path); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Error reading file: " + path)));
  }
  // A sysfs file reports a size of 4096 but delivers a few bytes: a short read, not a
  // zero-padded image.
  const std::string shortFile = "/sys/kernel/mm/transparent_hugepage/enabled";
  // Skipping comes last, so the checks above have run already.
  if (!std::filesystem::exists(shortFile)) GTEST_SKIP() << "no sysfs file to read short from";
  EXPECT_THAT([&] { readFileBytes(shortFile); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Error reading file: " + shortFile)));
}

}  // namespace
}  // namespace tavri::ms
