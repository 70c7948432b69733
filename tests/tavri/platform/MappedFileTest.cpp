/*
 * Writes small files into a temporary folder and checks that mapping them gives their exact bytes,
 * a null pointer for an empty file and an exception for a missing one.
 */
#include "tavri/platform/MappedFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/TempDir.h"

namespace tavri::platform {
namespace {

TEST(MappedFile, MapsTheWholeContentAndAnEmptyFileToNothing) {
  test::TempDir dir;
  std::ofstream(dir.file("data.ibd"), std::ios::binary) << std::string("ab\0cd", 5);
  std::ofstream(dir.file("empty.ibd"), std::ios::binary).flush();

  const MappedFile data(dir.file("data.ibd"));
  ASSERT_EQ(data.size(), 5u);
  EXPECT_EQ(std::string(data.data(), 5), std::string("ab\0cd", 5));

  const MappedFile empty(dir.file("empty.ibd"));
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.data(), nullptr);
}

TEST(MappedFile, MissingFileIsASystemErrorNamingThePath) {
  test::TempDir dir;
  const std::string path = dir.file("missing.ibd");
  // The braces matter: MappedFile(path); would declare a variable named path instead of opening
  // the file.
  EXPECT_THAT([&] { MappedFile{path}; },
              testing::ThrowsMessage<std::system_error>(testing::HasSubstr("open " + path)));
}

}  // namespace
}  // namespace tavri::platform
