// The project file taken away from under an open project: the open file notices, and a copy
// saves what it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::storage::hdf5 {
namespace {

namespace fs = std::filesystem;
using testing::StrEq;
using testing::ThrowsMessage;

// Reads through a handle of its own that closes on return, so the value comes from the file on
// disk and not from the state of the handle under test.
std::int32_t hdf5FileCopyValue(const std::string& file, const char* name) {
  // Checked: refused for a file that still carries a writer's mark.
  HDF5File opened(file, HDF5File::Access::Checked);
  std::int32_t value = 0;
  opened.readValue(Hdf5Path(name), value);
  return value;
}

// What happens to the file's name while the file is open, and whether the open file should still
// count as being at its path afterwards.
struct HDF5FileCopyCase {
  const char* name;
  std::function<void(const test::TempDir& dir, const std::string& path)> takeAway;
  bool atItsPath;
};

class HDF5FileCopy : public testing::TestWithParam<HDF5FileCopyCase> {
protected:
  // Must stay ahead of path_, whose initializer uses it: members are initialized in the order of
  // their declaration.
  test::TempDir dir_;
  const std::string path_ = dir_.file("project.tvl");
};

TEST_P(HDF5FileCopy, TheOpenFileKnowsWhetherItIsAtItsNameAndItsCopyHoldsEveryWrite) {
  HDF5File file(path_, true);
  file.writeValue(Hdf5Path("before"), std::int32_t{1});
  // Puts "before" on disk while the name is still intact, so the copy has to hold both a flushed
  // value and, later, an unflushed one.
  file.flushAndCollect();
  ASSERT_TRUE(file.isAtItsPath());
  // Works on the name only. On POSIX systems an open file keeps its content when its name is
  // removed or changed, which is what makes the rescue possible.
  GetParam().takeAway(dir_, path_);
  EXPECT_EQ(file.isAtItsPath(), GetParam().atItsPath);
  // Written after, not flushed: the copy writes it first.
  file.writeValue(Hdf5Path("after"), std::int32_t{2});
  const std::string copy = dir_.file("rescued.tvl");
  file.saveCopy(copy);
  EXPECT_EQ(hdf5FileCopyValue(copy, "before"), 1);
  EXPECT_EQ(hdf5FileCopyValue(copy, "after"), 2);
  // The open file goes on as before.
  file.writeValue(Hdf5Path("later"), std::int32_t{3});
  std::int32_t later = 0;
  file.readValue(Hdf5Path("later"), later);
  EXPECT_EQ(later, 3);
  // Neither the copy nor the later write may change the answer: the open file does not move over
  // to the copy.
  EXPECT_TRUE(file.isAtItsPath() == GetParam().atItsPath);
}

INSTANTIATE_TEST_SUITE_P(
    HDF5File, HDF5FileCopy,
    testing::Values(
        HDF5FileCopyCase{"Untouched", [](const test::TempDir&, const std::string&) {}, true},
        HDF5FileCopyCase{"Removed", [](const test::TempDir&, const std::string& path) { fs::remove(path); }, false},
        HDF5FileCopyCase{"MovedAway", [](const test::TempDir& dir, const std::string& path) {
                           fs::rename(path, dir.file("moved.tvl"));
                         }, false},
        HDF5FileCopyCase{"ReplacedByAnotherFile", [](const test::TempDir&, const std::string& path) {
                           // The path exists again afterwards but leads to a different file, so
                           // checking only that something is there would give the wrong answer.
                           fs::remove(path);
                           std::ofstream(path) << "another file";
                         }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HDF5FileSaveCopy, ARemovedFileIsSavedAgainUnderItsOwnNameWithoutItsJournal) {
  const test::TempDir dir;
  const std::string path = dir.file("project.tvl");
  {
    HDF5File file(path, true);
    file.writeValue(Hdf5Path("value"), std::int32_t{7});
    fs::remove(path);
    // The name is free again, so the copy may take it. The open file stays the removed one, now
    // without a name.
    file.saveCopy(path);
    EXPECT_FALSE(file.isAtItsPath()) << "the name leads to the copy, not to the open file";
    // A checked opening refuses a file with a journal beside it.
    EXPECT_EQ(hdf5FileCopyValue(path, "value"), 7);
    // Goes into the removed file after the copy was made, so closing that file must leave the copy
    // as it is.
    file.writeValue(Hdf5Path("lost"), std::int32_t{8});
  }
  EXPECT_EQ(hdf5FileCopyValue(path, "value"), 7);
  EXPECT_FALSE(fs::exists(path + ".journal.stale"));
}

TEST(HDF5FileSaveCopy, TheRemovedFileClosingLeavesTheJournalOfTheCopyOpenUnderItsName) {
  const test::TempDir dir;
  const std::string path = dir.file("project.tvl");
  // Held by pointer so that it can be closed in the middle of the test, while the copy is open
  // under the same name.
  auto removed = std::make_unique<HDF5File>(path, true);
  removed->writeValue(Hdf5Path("value"), std::int32_t{7});
  fs::remove(path);
  removed->saveCopy(path);
  HDF5File copy(path, true);
  copy.writeValue(Hdf5Path("next"), std::int32_t{9});
  // Both files would use the same journal name. This makes sure that the copy's journal is there
  // before the removed file closes.
  ASSERT_TRUE(fs::exists(path + ".journal"));
  removed.reset();
  // The copy's journal: what a crash of the copy would roll back from.
  EXPECT_TRUE(fs::exists(path + ".journal"));
  EXPECT_FALSE(copy.hasElement(Hdf5Path("lost")));
  std::int32_t value = 0;
  copy.readValue(Hdf5Path("value"), value);
  EXPECT_EQ(value, 7);
}

TEST(HDF5FileSaveCopy, AFileClosedAfterItsRemovalOrMoveLeavesNoJournalAtItsName) {
  for (const bool moved : {false, true}) {
    const test::TempDir dir;
    const std::string path = dir.file("project.tvl");
    {
      HDF5File file(path, true);
      file.writeValue(Hdf5Path("value"), std::int32_t{7});
      file.flushAndCollect();
      if (moved) {
        fs::rename(path, dir.file("moved.tvl"));
      } else {
        fs::remove(path);
      }
      file.writeValue(Hdf5Path("more"), std::int32_t{8});
      // The journal is still at the old name after the removal or move. Without this check, its
      // absence after closing would prove nothing.
      ASSERT_TRUE(fs::exists(path + ".journal"));
    }
    EXPECT_FALSE(fs::exists(path + ".journal")) << moved;
    EXPECT_FALSE(fs::exists(path));
    // The moved file was closed cleanly where it went.
    if (moved) EXPECT_EQ(hdf5FileCopyValue(dir.file("moved.tvl"), "more"), 8);
  }
}

TEST(HDF5FileSaveCopy, NeitherOntoItselfNorIntoAMissingFolder) {
  const test::TempDir dir;
  const std::string path = dir.file("project.tvl");
  HDF5File file(path, true);
  file.writeValue(Hdf5Path("value"), std::int32_t{7});
  file.flushAndCollect();
  // A second name for the same file: comparing the two path strings would not reveal that the copy
  // would overwrite its own source.
  fs::create_hard_link(path, dir.file("same.tvl"));
  for (const std::string& name : {path, dir.file("same.tvl")}) {
    EXPECT_THAT([&] { file.saveCopy(name); },
                ThrowsMessage<Hdf5Exception>(
                    StrEq("HDF5File::saveCopy : Cannot copy " + path + " to " + name + ": it is that file")));
  }
  const std::string missing = dir.file("no/such/folder/copy.tvl");
  EXPECT_THAT([&] { file.saveCopy(missing); },
              ThrowsMessage<Hdf5Exception>(StrEq("HDF5File::saveCopy : Cannot copy " + path + " to " + missing +
                                                 ": No such file or directory")));
  // The refused copies must leave the open file usable, with its value intact.
  std::int32_t value = 0;
  file.readValue(Hdf5Path("value"), value);
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(file.isAtItsPath());
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
