/*
 * Checks whether a path still leads to the file that a descriptor holds open. Each parameterized
 * case opens the same small file, confirms the match, changes the name or content through its own
 * function and asks again. A separate test covers a descriptor that is already closed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tavri/platform/OpenFileAtPath.h"
#include "tests/support/TempDir.h"

namespace tavri::platform {
namespace {

namespace fs = std::filesystem;

// What happens to the open file's name while it stays open.
struct OpenFileAtPathCase {
  const char* name;
  // Runs between the two checks while the descriptor stays open; dir gives it room for other names
  // outside the file's folder.
  std::function<void(const test::TempDir& dir, const std::string& path)> change;
  bool stillThere;
};

class OpenFileAtPath : public testing::TestWithParam<OpenFileAtPathCase> {};

TEST_P(OpenFileAtPath, TellsWhetherThePathStillLeadsToTheOpenFile) {
  const test::TempDir dir;
  fs::create_directory(dir.file("folder"));
  const std::string path = dir.file("folder/project.tvl");
  std::ofstream(path) << "project";
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // Must hold before the change, or a false afterwards would prove nothing about it.
  ASSERT_TRUE(isOpenFileAtPath(fd, path));
  GetParam().change(dir, path);
  EXPECT_EQ(isOpenFileAtPath(fd, path), GetParam().stillThere);
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, OpenFileAtPath,
    testing::Values(
        OpenFileAtPathCase{"Untouched", [](const test::TempDir&, const std::string&) {}, true},
        OpenFileAtPathCase{"Written", [](const test::TempDir&, const std::string& path) {
                             // Appending changes size and modification time but not which file it
                             // is, so neither may decide the answer.
                             std::ofstream(path, std::ios::app) << "more";
                           }, true},
        OpenFileAtPathCase{"Removed", [](const test::TempDir&, const std::string& path) { fs::remove(path); }, false},
        OpenFileAtPathCase{"MovedAway", [](const test::TempDir& dir, const std::string& path) {
                             fs::rename(path, dir.file("elsewhere.tvl"));
                           }, false},
        // Same name, same content, another file: writes to the open one would not reach it.
        OpenFileAtPathCase{"ReplacedByACopy", [](const test::TempDir& dir, const std::string& path) {
                             fs::copy_file(path, dir.file("copy.tvl"));
                             // The rename replaces the name in one step; the descriptor keeps the
                             // old file, which no longer has a name.
                             fs::rename(dir.file("copy.tvl"), path);
                           }, false},
        OpenFileAtPathCase{"MovedAwayAndBack", [](const test::TempDir& dir, const std::string& path) {
                             fs::rename(path, dir.file("elsewhere.tvl"));
                             // The answer depends on where the path leads now, not on whether the
                             // file was ever moved.
                             fs::rename(dir.file("elsewhere.tvl"), path);
                           }, true},
        OpenFileAtPathCase{"FolderRenamed", [](const test::TempDir& dir, const std::string&) {
                             fs::rename(dir.file("folder"), dir.file("moved"));
                             // The path's folder exists again but is empty, so the lookup fails at
                             // the file's name, while the open file lives on under "moved".
                             fs::create_directory(dir.file("folder"));
                           }, false},
        // Another name for the same file leaves the path leading to it.
        OpenFileAtPathCase{"HardLinkAdded", [](const test::TempDir& dir, const std::string& path) {
                             fs::create_hard_link(path, dir.file("second.tvl"));
                           }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFileAtPath, AClosedDescriptorIsNoFileAtThePath) {
  const test::TempDir dir;
  const std::string path = dir.file("project.tvl");
  std::ofstream(path) << "project";
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The file is still at the path, so the false can come only from the descriptor.
  EXPECT_FALSE(isOpenFileAtPath(fd, path));
}

}  // namespace
}  // namespace tavri::platform
