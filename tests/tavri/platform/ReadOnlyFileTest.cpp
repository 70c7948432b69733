#include "tavri/platform/ReadOnlyFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <system_error>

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
  EXPECT_THAT([&] { file.readAt(5, 3, bytes); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(dir.file("data.ibd") + " ends at byte 7")));
}

TEST(ReadOnlyFile, MissingFileIsASystemErrorNamingThePath) {
  test::TempDir dir;
  const std::string path = dir.file("missing.ibd");
  EXPECT_THAT([&] { ReadOnlyFile{path}; }, testing::ThrowsMessage<std::system_error>(testing::HasSubstr("open " + path)));
}

}  // namespace
}  // namespace tavri::platform
