/*
 * Checks reads at given offsets of a small file and the errors for ranges and paths that cannot be
 * read. The content holds a zero byte, so the strings are built with explicit lengths; without
 * them they would end after "ab".
 */
#include "tavri/platform/ReadOnlyFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "tests/support/TempDir.h"

namespace tavri::platform {
namespace {

TEST(ReadOnlyFile, ReadsAnyRangeAndRefusesOnePastTheEnd) {
  test::TempDir dir;
  std::ofstream(dir.file("data.ibd"), std::ios::binary) << std::string("ab\0cdef", 7);
  const ReadOnlyFile file(dir.file("data.ibd"));
  ASSERT_EQ(file.size(), 7u);
  char bytes[7] = {};
  file.readAt(2, 3, bytes);
  EXPECT_EQ(std::string(bytes, 3), std::string("\0cd", 3));
  file.readAt(0, 7, bytes);
  EXPECT_EQ(std::string(bytes, 7), std::string("ab\0cdef", 7));
  file.readAt(7, 0, bytes);  // nothing asked, nothing read
  // Starts inside the file but needs bytes 5 to 7, and the last one is byte 6.
  EXPECT_THAT([&] { file.readAt(5, 3, bytes); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(dir.file("data.ibd") + " ends at byte 7")));
}

// A missing file and a folder are refused at the opening, naming the path, with their error codes.
TEST(ReadOnlyFile, MissingFileOrFolderIsASystemErrorNamingThePath) {
  test::TempDir dir;
  // The empty name stands for the temporary folder itself. Linux lets a folder be opened for
  // reading, so EISDIR takes more than a plain read-only open.
  for (const auto& [name, code] : {std::pair<const char*, int>{"missing.ibd", ENOENT}, {"", EISDIR}}) {
    const std::string path = name[0] != '\0' ? dir.file(name) : dir.path().string();
    try {
      ReadOnlyFile{path};
      ADD_FAILURE() << path << " opened";
    } catch (const std::system_error& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr("open " + path));
      EXPECT_EQ(error.code().value(), code) << path;
    }
  }
}

}  // namespace
}  // namespace tavri::platform
