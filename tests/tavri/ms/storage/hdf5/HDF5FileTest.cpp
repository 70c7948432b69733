/*
 * Runs HDF5File, and the Hdf5DataSet handles it gives out, against real files in a temporary
 * folder. The opening tests cover creation, errors and locking, with child processes that hold a
 * file open or die while writing, and with h5py and h5dump as outside readers. The later tests
 * cover the contents: groups and links, tags, strings, numbers, blocks and direct row reads. File
 * lifetime is what ties them together: an open file keeps other openers out, so a test closes its
 * HDF5File, by scope or by reset, before another program or a second object is meant to succeed.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "tavri/ms/storage/hdf5/CloseHdf5OnCrash.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/FileNotFoundException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/NotHdf5Exception.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing::StrEq;
using testing::Throws;
using testing::ThrowsMessage;

// googletest builds a new fixture object for each test, so dir_ is new each time and the fixed
// default file name cannot meet a file left by another test.
class HDF5FileTest : public testing::Test {
protected:
  std::string path(const std::string& name = "project.tvl") const { return dir_.file(name); }

  test::TempDir dir_;
};

TEST_F(HDF5FileTest, MissingFileWithoutCreateFlagIsNotFoundAndNothingIsCreated) {
  // The unnamed HDF5File is a temporary that ends with its statement, so an open that wrongly
  // succeeded would not stay around to disturb the checks that follow.
  EXPECT_THAT([&] { HDF5File(path(), false); }, ThrowsMessage<FileNotFoundException>(StrEq("File not found")));
  EXPECT_FALSE(std::filesystem::exists(path()));
  // The create flag makes the file but not the folders above it. The message carries the system's
  // reason, and the check on "no" shows that not even the first missing folder was made.
  EXPECT_THAT(
      [&] { HDF5File(dir_.file("no/such/folder/a.tvl"), true); },
      testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
          "HDF5File : Cannot create file " + dir_.file("no/such/folder/a.tvl") + ": No such file or directory")));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("no")));
}

TEST_F(HDF5FileTest, CreateMakesAnHdf5FileThatOpensAgainWithItsContent) {
  {
    // The inner scope closes the file before h5py opens it, because a file still held here would
    // be locked against other programs.
    HDF5File file(path(), true);
    EXPECT_EQ(file.getFileName(), path());
    file.createGroup(Hdf5Path("Regions"));
  }
  EXPECT_EQ(test::runH5py(dir_.path().string(), "print(list(h5py.File(sys.argv[1], 'r').keys()))", path()),
            "['Regions']\n");
  HDF5File again(path(), true);  // an existing file is opened, not replaced
  EXPECT_TRUE(again.hasElement(Hdf5Path("Regions")));
  EXPECT_GT(again.getFileSize(), 0u);
}

TEST_F(HDF5FileTest, ATextFileIsNotHdf5) {
  std::ofstream(path()) << "not a project\n";
  EXPECT_THAT([&] { HDF5File(path(), false); }, ThrowsMessage<NotHdf5Exception>(StrEq("Not a HDF5 file")));
  // The create flag must not replace a file of another kind: the error is the same as without it.
  EXPECT_EQ(test::errorOf([&] { HDF5File(path(), true); }), "Not a HDF5 file");
}

TEST_F(HDF5FileTest, ASecondOpenInThisProcessIsLockedAndLeavesTheFirstIntact) {
  HDF5File first(path(), true);
  HDF5File::DoubleMatrix values(3, 1);
  values(2, 0) = 3;
  first.writeMatrix(Hdf5Path("m"), values);
  // The handle stays open across both failed opens below, so it can show that neither of them
  // closed or disturbed what the first object holds.
  const Hdf5DataSet dataSet = first.openDataSet(Hdf5Path("m"));
  EXPECT_THAT([&] { HDF5File(path(), false); },
              ThrowsMessage<FileLockedException>(StrEq("File is locked: " + path())));
  // Another spelling of the same file is the same file.
  EXPECT_THAT([&] { HDF5File(dir_.path().string() + "/./project.tvl", false); },
              testing::ThrowsMessage<FileLockedException>(
                  testing::StrEq("File is locked: " + dir_.path().string() + "/./project.tvl")));
  EXPECT_TRUE(dataSet.isOpen()) << "the failed open closed nothing of the first";
  HDF5File::DoubleMatrix column;
  // Rows 1 to 2 and column 0 to 0 are inclusive, so the block is 2 x 1 and its element (1, 0) is
  // row 2 of the dataset, where 3 was stored.
  first.readBlock(dataSet, column, 1, 2, 0, 0);
  EXPECT_EQ(column(1, 0), 3.0);
}

TEST_F(HDF5FileTest, AnotherProcessHoldingTheFileLocksItUntilItCloses) {
  { HDF5File(path(), true).createGroup(Hdf5Path("g")); }
  // Two pipes put the processes in step without timing: over ready the child says that it holds
  // the file, over release the parent lets it go on and close.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  // The child's exit code tells what went wrong: 1 for an exception such as a failed open, 2 for a
  // failed write to ready, 3 for a failed read from release. It leaves through _exit so that it
  // neither returns into the test runner nor runs the destructor of the inherited dir_.
  if (child == 0) {
    int code = 0;
    try {
      HDF5File file(path(), false);
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) code = 2;
      // Blocks until the parent has made its checks, which keeps the file open for exactly that
      // long. The file closes at the end of the try block, before _exit, which would run no
      // destructors.
      if (::read(release[0], &byte, 1) != 1) code = 3;
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  char byte = 0;
  // Must come before the checks below: until this byte arrives the child may not have opened the
  // file yet, and the open expected to fail could succeed.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(test::errorOf([&] { HDF5File(path(), false); }), "File is locked: " + path());
  EXPECT_NE(test::runCommand("h5dump -H '" + path() + "' > /dev/null 2>&1"), 0) << "h5dump read a held file";
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Opened after waitpid, when the child has certainly ended and its lock is gone with it.
  HDF5File after(path(), false);
  EXPECT_TRUE(after.hasElement(Hdf5Path("g")));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(HDF5FileTest, AFileHeldByAnotherHdf5ProgramIsLockedByHdf5sOwnLock) {
  { HDF5File(path(), true); }
  const std::string marker = dir_.file("held");
  // The script creates the marker after h5py has opened the file and closes the file once the
  // marker is removed, so the marker's existence means that the file is held.
  const std::string script = dir_.file("hold.py");
  std::ofstream(script) << "import os, sys, time, h5py\n"
                           "f = h5py.File(sys.argv[1], 'r+')\n"
                           "open(sys.argv[2], 'w').close()\n"
                           "while os.path.exists(sys.argv[2]): time.sleep(0.01)\n"
                           "f.close()\n";
  const pid_t child = ::fork();
  // execl returns only if Python could not be started. The child then ends with 127, which the
  // waiting loop below sees as an early end.
  if (child == 0) {
    ::execl("/usr/bin/python3", "python3", script.c_str(), path().c_str(), marker.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // However slowly Python starts: wait for the marker or for the child's end, never for a set time.
  int status = 0;
  bool ended = false;
  while (!std::filesystem::exists(marker) && !ended) {
    // With WNOHANG waitpid returns 0 while the child still runs and the child's id once it has
    // ended, so a script that fails before writing the marker ends the loop as well.
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(marker)) << "h5py did not open the file";
  EXPECT_EQ(test::errorOf([&] { HDF5File(path(), false); }), "File is locked: " + path());
  // Removing the marker tells the script to close the file. The waitpid that follows must finish
  // before the last open, or the lock could still be held.
  std::filesystem::remove(marker);
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NO_THROW(HDF5File(path(), false));
}

TEST_F(HDF5FileTest, ThirdPartyToolsReadTheFileOnlyOnceTheProgramLetsGo) {
  // Held by pointer so that reset can close the file between the two h5dump calls. The same
  // command fails before it and succeeds after it, so the lock is what made the difference.
  auto file = std::make_unique<HDF5File>(path(), true);
  EXPECT_NE(test::runCommand("h5dump -H '" + path() + "' > /dev/null 2>&1"), 0);
  file.reset();
  EXPECT_EQ(test::runCommand("h5dump -H '" + path() + "' > /dev/null 2>&1"), 0);
}

TEST_F(HDF5FileTest, AFileStillOpensAfterItsWriterWasKilled) {
  // SIGKILL cannot be caught, so neither the HDF5File destructor nor any crash handler runs in the
  // child. Whatever is read back must have reached the file through flushAndCollect.
  const int exit = test::runInChildProcess([&] {
    HDF5File file(path(), true);
    file.createGroup(Hdf5Path("Regions"));
    file.writeVector(Hdf5Path("Regions/SpotList"), std::vector<std::uint64_t>{0, 1, 2});
    file.setTag(Hdf5Path("Regions"), "name", "Regions");
    file.flushAndCollect();
    // Written after the flush, so the file is left in the middle of a change. Its own fate is not
    // checked, since nothing promises that it survives.
    file.writeValue(Hdf5Path("unflushed"), 1.0);
    ::kill(::getpid(), SIGKILL);
    return 0;
  });
  ASSERT_EQ(exit, 128 + SIGKILL);
  // The capture has to exist before the file is opened, because the message about the missing
  // close is expected from that opening.
  test::LogCapture log;
  HDF5File file(path(), false);
  std::vector<std::uint64_t> spots;
  file.readVector(Hdf5Path("Regions/SpotList"), spots);
  EXPECT_EQ(spots, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(file.getTag(Hdf5Path("Regions"), "name"), "Regions");
  EXPECT_THAT(log.messages("HDF5File"), testing::Contains(HasSubstr("was not closed by the program")));
}

TEST_F(HDF5FileTest, ReadOnlyLeavesAKilledWritersFileAsItWasUntilReopenedForWriting) {
  const int exit = test::runInChildProcess([&] {
    HDF5File file(path(), true);
    file.writeVector(Hdf5Path("spots"), std::vector<std::uint64_t>{0, 1, 2});
    file.flushAndCollect();
    // 1 << 20 doubles are 8 MiB written after the flush, a large change for the killed writer to
    // leave unfinished.
    file.writeVector(Hdf5Path("unflushed"), std::vector<double>(1 << 20, 1.0));
    ::kill(::getpid(), SIGKILL);
    return 0;
  });
  ASSERT_EQ(exit, 128 + SIGKILL);
  // The hash is taken before the read-only open and compared after the inner scope has closed the
  // file, so a byte changed by opening, reading, the refused createGroup or closing would show.
  const std::string before = test::fileSha256(path());
  {
    HDF5File file(path(), HDF5File::Access::ReadOnly);
    EXPECT_TRUE(file.isReadOnly());
    std::vector<std::uint64_t> spots;
    file.readVector(Hdf5Path("spots"), spots);
    EXPECT_EQ(spots, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_THAT([&] { file.createGroup(Hdf5Path("new")); }, Throws<Hdf5Exception>());
    EXPECT_THAT([&] { HDF5File(path(), false); }, ThrowsMessage<FileLockedException>(StrEq("File is locked: " + path())))
        << "read-only still keeps writers out";
  }
  EXPECT_EQ(test::fileSha256(path()), before);

  HDF5File file(path(), HDF5File::Access::ReadOnly);
  const Hdf5DataSet spots = file.openDataSet(Hdf5Path("spots"));
  // Turns the same object into a writable one. The handle opened beforehand must stay usable, as
  // callers may keep handles across the switch.
  file.reopenForWriting();
  EXPECT_FALSE(file.isReadOnly());
  file.createGroup(Hdf5Path("new"));
  EXPECT_TRUE(file.hasElement(Hdf5Path("new")));
  // The dataset opened before is open again in the file opened for writing.
  EXPECT_TRUE(spots.isOpen());
  // A one-dimensional dataset reports its length as rows and a single column, so three spots give
  // 3 x 1.
  EXPECT_EQ(file.getDimensions(spots), std::make_pair(std::uint64_t{3}, std::uint64_t{1}));
}

TEST_F(HDF5FileTest, AFileTheUserMayOnlyReadOpensReadOnlyAndRefusesWriting) {
  // The temporary closes the file at the end of the statement, before its permissions are taken
  // away.
  HDF5File(path(), true).createGroup(Hdf5Path("a"));
  std::filesystem::permissions(path(), std::filesystem::perms::owner_read);
  // Permission bits do not stop a privileged user such as root, for whom the reopening below would
  // succeed, so the test is skipped there.
  if (::access(path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write every file";
  HDF5File file(path(), HDF5File::Access::ReadOnly);
  EXPECT_TRUE(file.hasElement(Hdf5Path("a")));
  // The refused switch reports the system's reason and leaves the object in its read-only state
  // instead of half changed.
  EXPECT_THAT([&] { file.reopenForWriting(); },
              ThrowsMessage<Hdf5Exception>(
                  StrEq("HDF5File : Cannot open file " + path() + " for reading and writing: Permission denied")));
  EXPECT_TRUE(file.isReadOnly());
}

TEST_F(HDF5FileTest, TheCrashHookClosesOpenFilesCleanly) {
  const int exit = test::runInChildProcess([&] {
    HDF5File file(path(), true);
    file.writeVector(Hdf5Path("kept"), std::vector<double>{4.5});
    // The hook is called directly in place of a real crash. It must return 1, and _exit then skips
    // the HDF5File destructor, so a proper close can have come from the hook alone.
    const int result = closeHdf5OnCrash(nullptr);
    ::_exit(result == 1 ? 0 : 1);  // the crash: nothing else runs
    return 1;
  });
  ASSERT_EQ(exit, 0);
  test::LogCapture log;
  HDF5File file(path(), false);
  double value = 0;
  file.readValue(Hdf5Path("kept"), value);
  EXPECT_EQ(value, 4.5);
  // The counterpart of the killed writer above: there the next open logs that the file was not
  // closed, here it must log nothing.
  EXPECT_TRUE(log.messages("HDF5File").empty()) << "the file was closed properly";
}

TEST_F(HDF5FileTest, GroupsLinksMovesAndChildren) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("b"));
  file.createGroup(Hdf5Path("a"));
  file.createGroup(Hdf5Path("a/x"));
  file.writeValue(Hdf5Path("a/value"), std::int32_t{7});
  file.writeChars(Hdf5Path("a/chars"), "xyz", 3);
  EXPECT_TRUE(file.hasElement(Hdf5Path("a/x")));
  // An empty Hdf5Path stands for the root group, which exists in a new file too.
  EXPECT_TRUE(file.hasElement(Hdf5Path()));
  EXPECT_FALSE(file.hasElement(Hdf5Path("a/y")));
  EXPECT_FALSE(file.hasElement(Hdf5Path("missing/x"))) << "a missing group on the way";
  EXPECT_TRUE(file.isGroup(Hdf5Path("a")));
  EXPECT_FALSE(file.isGroup(Hdf5Path("a/value")));
  // The message names getReferenceCount, not isGroup, and writes the path with a leading slash. A
  // change to which helper looks the object up first would change this text.
  EXPECT_EQ(test::errorOf([&] { file.isGroup(Hdf5Path("nope")); }),
            "HDF5File::getReferenceCount : Cannot open object /nope");
  // Names come back sorted, not in order of creation: "b" was made before "a" and "value" before
  // "chars", yet the lists below run the other way.
  EXPECT_EQ(file.getChildElements(Hdf5Path("a")), (std::vector<Hdf5Id>{"chars", "value", "x"}));
  EXPECT_EQ(file.getChildGroups(Hdf5Path()), (std::vector<Hdf5Id>{"a", "b"}));
  EXPECT_EQ(file.getChildDatasets(Hdf5Path("a")), (std::vector<Hdf5Id>{"chars", "value"}));
  EXPECT_EQ(file.getChildLinks(Hdf5Path("a")), (std::vector<Hdf5Id>{"chars", "value", "x"}));
  EXPECT_EQ(test::errorOf([&] { file.getChildLinks(Hdf5Path("a/value")); }),
            "HDF5File::getChildLinks : Cannot open group /a/value: not a group");

  // A link is a second name for the same object, not a copy, so the count seen through either name
  // is 2. Moving b/x renames that one link.
  file.link(Hdf5Path("a/x"), Hdf5Path("b/x"));
  EXPECT_EQ(file.getReferenceCount(Hdf5Path("b/x")), 2u);
  file.move(Hdf5Path("b/x"), Hdf5Path("b/moved"));
  EXPECT_EQ(file.getChildGroups(Hdf5Path("b")), (std::vector<Hdf5Id>{"moved"}));
  // Parent groups are not created on the way, and an existing group is an error instead of being
  // reused, so callers must build paths from the top down and once.
  EXPECT_THAT(test::errorOf([&] { file.createGroup(Hdf5Path("missing/child")); }),
              StartsWith("HDF5File::createGroup : Cannot create group /missing/child"));
  EXPECT_THAT(test::errorOf([&] { file.createGroup(Hdf5Path("a")); }),
              StartsWith("HDF5File::createGroup : Cannot create group /a"));
  EXPECT_THAT(test::errorOf([&] { file.link(Hdf5Path("nope"), Hdf5Path("c")); }),
              StartsWith("HDF5File::link : Cannot link /c to /nope"));
}

TEST_F(HDF5FileTest, CopyIsDeepAndAFailedCopyIsReported) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("src"));
  file.createGroup(Hdf5Path("src/inner"));
  file.writeVector(Hdf5Path("src/inner/values"), std::vector<double>{1.5, 2.5});
  file.setTag(Hdf5Path("src"), "name", "Source");
  file.copy(Hdf5Path("src"), Hdf5Path("copy"));
  // The source is removed before the copy is read, so a copy that only linked to the original's
  // members would still have to prove it holds data and tag without it.
  file.remove(Hdf5Path("src"));
  std::vector<double> values;
  file.readVector(Hdf5Path("copy/inner/values"), values);
  EXPECT_EQ(values, (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(file.getTag(Hdf5Path("copy"), "name"), "Source");
  // "src" is gone by now, so this is the missing source; the next check is the occupied target.
  EXPECT_THAT(test::errorOf([&] { file.copy(Hdf5Path("src"), Hdf5Path("again")); }),
              StartsWith("HDF5File::copy : Cannot copy /src to /again"));
  EXPECT_THAT(test::errorOf([&] { file.copy(Hdf5Path("copy"), Hdf5Path("copy/inner")); }),
              StartsWith("HDF5File::copy : Cannot copy /copy to /copy/inner")) << "the target name is taken";
}

TEST_F(HDF5FileTest, RemovalKeepsMembersThatAreLinkedElsewhere) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("project"));
  file.createGroup(Hdf5Path("project/shared"));
  file.writeVector(Hdf5Path("project/shared/data"), std::vector<double>{3, 4});
  file.createGroup(Hdf5Path("project/own"));
  file.writeVector(Hdf5Path("project/own/data"), std::vector<double>{5});
  file.createGroup(Hdf5Path("snapshot"));
  file.link(Hdf5Path("project/shared"), Hdf5Path("snapshot/shared"));

  // Removing the tree must not empty the groups inside it blindly: "shared" is still reachable
  // through "snapshot" and keeps its data, and its count drops from 2 to 1.
  file.remove(Hdf5Path("project"));
  EXPECT_FALSE(file.hasElement(Hdf5Path("project")));
  std::vector<double> data;
  file.readVector(Hdf5Path("snapshot/shared/data"), data);
  EXPECT_EQ(data, (std::vector<double>{3, 4}));
  EXPECT_EQ(file.getReferenceCount(Hdf5Path("snapshot/shared")), 1u);

  // Linked twice inside the removed tree: its members go with the last link.
  file.link(Hdf5Path("snapshot/shared"), Hdf5Path("snapshot/twice"));
  // Both remaining links, shared and twice, lie inside the removed group. A count of 2 here does
  // not mean that the object is used elsewhere, and the file must end up empty.
  file.remove(Hdf5Path("snapshot"));
  EXPECT_EQ(file.getChildElements(Hdf5Path()), std::vector<Hdf5Id>{});
  EXPECT_THAT([&] { file.remove(Hdf5Path("snapshot")); },
              testing::ThrowsMessage<Hdf5Exception>(
                  testing::StrEq("HDF5File::getReferenceCount : Cannot open object /snapshot")));
}

// Tags and strings of members of one group in a row reach the group once; a group removed,
// moved or made again under the same name must never take the writes meant for its successor.
TEST_F(HDF5FileTest, MembersOfAGroupRemovedMovedOrMadeAgainAreTheCurrentOnes) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("a"));
  file.createGroup(Hdf5Path("a/g"));
  file.createGroup(Hdf5Path("a/g/m"));
  file.setTag(Hdf5Path("a/g/m"), "name", "first");
  file.setString(Hdf5Path("a/g/s"), "old");

  // The same paths are made again at once, so a group remembered from the writes above would now
  // be the wrong object while its path still looks right.
  file.remove(Hdf5Path("a/g"));
  file.createGroup(Hdf5Path("a/g"));
  file.createGroup(Hdf5Path("a/g/m"));
  // The new member has the old one's path but none of its tags. Finding "first" here would mean
  // that the read went to the removed group.
  EXPECT_FALSE(file.hasTag(Hdf5Path("a/g/m"), "name")) << "the tag of the removed group's member";
  file.setString(Hdf5Path("a/g/s"), "new");
  file.setTag(Hdf5Path("a/g/m"), "name", "second");
  EXPECT_EQ(file.getString(Hdf5Path("a/g/s")), "new");
  EXPECT_EQ(file.getTag(Hdf5Path("a/g/m"), "name"), "second");

  // Moved away: the old name leads nowhere, the new one to the same members.
  file.move(Hdf5Path("a/g"), Hdf5Path("a/h"));
  // A write to the old name must fail rather than reach the moved group through a remembered one.
  // The message says dataset although the path had named a group.
  EXPECT_EQ(test::errorOf([&] { file.setTag(Hdf5Path("a/g/m"), "name", "x"); }),
            "HDF5File::setTag : Cannot open dataset /a/g/m");
  EXPECT_THAT(test::errorOf([&] { file.setString(Hdf5Path("a/g/t"), "x"); }),
              StartsWith("HDF5File::setString : Cannot create dataset /a/g/t"));
  EXPECT_EQ(file.getTag(Hdf5Path("a/h/m"), "name"), "second");
  // An ancestor removed takes the member's group with it.
  file.remove(Hdf5Path("a"));
  file.createGroup(Hdf5Path("a"));
  file.createGroup(Hdf5Path("a/h"));
  file.setString(Hdf5Path("a/h/s"), "newest");
  // "s" alone shows that the new group is used: the removed one also had the member "m".
  EXPECT_EQ(file.getChildElements(Hdf5Path("a/h")), std::vector<Hdf5Id>{"s"});
  EXPECT_EQ(file.getString(Hdf5Path("a/h/s")), "newest");
  // A member of a dataset is no member of a group.
  EXPECT_EQ(test::errorOf([&] { file.setTag(Hdf5Path("a/h/s/x"), "name", "x"); }),
            "HDF5File::setTag : Cannot open dataset /a/h/s/x");
}

// Short strings (the links of a value) and long ones read the same in other programs.
TEST_F(HDF5FileTest, StringsOfAnyLengthReadTheSameInH5py) {
  const std::string longText(5000, 'x');
  {
    HDF5File file(path(), true);
    file.createGroup(Hdf5Path("g"));
    // The two lengths, 36 and 5000 characters, are there to catch a difference in how short and
    // long strings are written. The script reads element 0 of each, so a string has to be stored
    // as an array and not as a bare scalar.
    file.setString(Hdf5Path("g/short"), "2f1c8a7e-93b1-4c2e-a1f0-7d6b5e4c3a21");
    file.setString(Hdf5Path("g/long"), longText);
  }
  EXPECT_EQ(test::runH5py(dir_.path().string(),
                          "f = h5py.File(sys.argv[1], 'r')\n"
                          "print(f['g/short'][0].decode(), len(f['g/long'][0]))",
                          path()),
            "2f1c8a7e-93b1-4c2e-a1f0-7d6b5e4c3a21 5000\n");
}

TEST_F(HDF5FileTest, ScalarsVectorsAndMatricesRoundTrip) {
  HDF5File file(path(), true);
  file.writeValue(Hdf5Path("i"), std::int32_t{-7});
  file.writeValue(Hdf5Path("d"), 2.25);
  // 1 << 60 does not fit into 32 bits, so a narrowing on the way to or from the file would show.
  file.writeValue(Hdf5Path("u"), std::uint64_t{1} << 60);
  std::int32_t i = 0;
  double d = 0;
  std::uint64_t u = 0;
  file.readValue(Hdf5Path("i"), i);
  file.readValue(Hdf5Path("d"), d);
  file.readValue(Hdf5Path("u"), u);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(u, std::uint64_t{1} << 60);
  file.writeValue(Hdf5Path("d"), 3.5);  // written in place
  file.readValue(Hdf5Path("d"), d);
  EXPECT_EQ(d, 3.5);

  file.writeVector(Hdf5Path("spots"), std::vector<std::uint64_t>{5, 6});
  file.readValue(Hdf5Path("spots"), u);
  EXPECT_EQ(u, 5u) << "a scalar read takes the first element";

  HDF5File::DoubleVector fixed(3);
  fixed(0) = 100.1;
  fixed(1) = 200.2;
  fixed(2) = -1;
  // The values are doubles in memory but stored as 32-bit floats, so reading them back gives the
  // rounded numbers. -1 is exact in both and comes back unchanged.
  file.writeVector(Hdf5Path("positions"), fixed, HDF5File::FloatStorage::Float);
  std::vector<double> positions;
  file.readVector(Hdf5Path("positions"), positions);
  // The nearest 32-bit floats of 100.1 and 200.2 (100.0999984741211 and 200.1999969482422).
  EXPECT_EQ(positions, (std::vector<double>{static_cast<double>(100.1f), static_cast<double>(200.2f), -1}));
  HDF5File::DoubleVector back;
  file.readVector(Hdf5Path("positions"), back);
  EXPECT_EQ(back.size(), 3u);

  file.writeVector(Hdf5Path("empty"), std::vector<double>{});
  // positions still holds three values from the read above, so this also checks that reading an
  // empty dataset clears the target.
  file.readVector(Hdf5Path("empty"), positions);
  EXPECT_TRUE(positions.empty());

  HDF5File::IntMatrix ints(2, 3);
  for (unsigned r = 0; r < 2; ++r) {
    // 10 * r + c makes the value tell its place: element (1, 2) is 12, and swapped rows and
    // columns would put another number there. The uneven 2 x 3 shape reveals a swap in the
    // dimensions as well.
    for (unsigned c = 0; c < 3; ++c) ints(r, c) = static_cast<std::int32_t>(10 * r + c);
  }
  file.writeMatrix(Hdf5Path("ints"), ints);
  HDF5File::IntMatrix intsBack;
  file.readMatrix(Hdf5Path("ints"), intsBack);
  ASSERT_EQ(intsBack.size1(), 2u);
  ASSERT_EQ(intsBack.size2(), 3u);
  EXPECT_EQ(intsBack(1, 2), 12);
  EXPECT_EQ(file.getDimensions(Hdf5Path("ints")), std::make_pair(std::uint64_t{2}, std::uint64_t{3}));
  EXPECT_EQ(file.getNumberOfElements(Hdf5Path("ints")), 6u);

  HDF5File::DoubleMatrix doubles(2, 2);
  doubles(0, 0) = 0.1;
  doubles(0, 1) = 0.2;
  doubles(1, 0) = 0.3;
  doubles(1, 1) = 0.4;
  file.writeMatrix(Hdf5Path("doubles"), doubles);
  file.writeMatrix(Hdf5Path("floats"), doubles, HDF5File::FloatStorage::Float);
  HDF5File::DoubleMatrix back2;
  file.readMatrix(Hdf5Path("doubles"), back2);
  EXPECT_EQ(back2(1, 0), 0.3);
  file.readMatrix(Hdf5Path("floats"), back2);
  EXPECT_EQ(back2(1, 0), static_cast<double>(0.3f));
  // spots holds 64-bit integers, so this read converts the type besides turning the vector 5, 6
  // into a 2 x 1 matrix.
  file.readMatrix(Hdf5Path("spots"), back2);
  EXPECT_EQ(back2.size1(), 2u) << "a one-dimensional dataset reads as one column";
  EXPECT_EQ(back2.size2(), 1u);
  EXPECT_EQ(back2(1, 0), 6.0);

  std::vector<char> bytes;
  // The six bytes include a zero and values above 127, so the length must come from the argument
  // and not from a terminator. The expected string is built with an explicit length for the same
  // reason.
  file.writeChars(Hdf5Path("png"), "\x89PNG\0\xff", 6);
  file.readChars(Hdf5Path("png"), bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\x89PNG\0\xff", 6));
}

TEST_F(HDF5FileTest, WritesIntoAnExistingDatasetMustFitIt) {
  HDF5File file(path(), true);
  file.writeVector(Hdf5Path("v"), std::vector<double>{1, 2, 3});
  EXPECT_EQ(test::errorOf([&] { file.writeVector(Hdf5Path("v"), std::vector<double>{1, 2, 3, 4}); }),
            "HDF5File::writeVector : Dataset /v holds 3 elements, cannot write 4");
  // The same length is accepted and overwrites the dataset in place; an existing dataset does not
  // grow or shrink to fit.
  file.writeVector(Hdf5Path("v"), std::vector<double>{7, 8, 9});
  // 3 x 2 and 2 x 3 both hold 6 elements, so comparing the number of elements alone would let this
  // write through with its rows mixed up.
  HDF5File::DoubleMatrix wrongShape(3, 2);
  file.writeMatrix(Hdf5Path("m"), HDF5File::DoubleMatrix(2, 3));
  EXPECT_EQ(test::errorOf([&] { file.writeMatrix(Hdf5Path("m"), wrongShape); }),
            "HDF5File::writeMatrix : Dataset /m has another shape than 3 x 2");
  EXPECT_THAT(test::errorOf([&] { file.writeChars(Hdf5Path("v"), "x", 1); }),
              StartsWith("HDF5File::writeChars : Cannot create dataset /v"));
  EXPECT_THAT(test::errorOf([&] { file.openDataSet(Hdf5Path("nope")); }),
              StartsWith("HDF5File::openDataSet : Cannot open dataset /nope"));
  std::vector<double> values;
  EXPECT_THAT(test::errorOf([&] { file.readVector(Hdf5Path("nope"), values); }),
              StartsWith("HDF5File::readVector : Cannot open dataset /nope"));
}

TEST_F(HDF5FileTest, BlocksAreInclusiveAndTheLargestIndexMeansToTheEnd) {
  HDF5File file(path(), true);
  const Hdf5DataSet images = file.createDataSet2D(Hdf5Path("images"), HDF5File::DataType::Float, 4, 5);
  HDF5File::FloatMatrix all(4, 5);
  for (unsigned r = 0; r < 4; ++r) {
    for (unsigned c = 0; c < 5; ++c) all(r, c) = static_cast<float>(10 * r + c);
  }
  file.writeBlock(images, all, 0, 0);
  HDF5File::FloatMatrix patch(1, 2);
  patch(0, 0) = -1;
  patch(0, 1) = -2;
  // One row of two values at row 3, column 3 replaces 33 and 34 with -1 and -2, which the reads
  // below look for.
  file.writeBlock(images, patch, 3, 3);

  constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  HDF5File::FloatMatrix block;
  // Rows 2 to the end are 2 and 3, columns 1 to 3 are three. block(0, 0) is thus row 2, column 1,
  // which is 21, and block(1, 2) is row 3, column 3, the patched -1.
  file.readBlock(images, block, 2, kEnd, 1, 3);
  ASSERT_EQ(block.size1(), 2u);
  ASSERT_EQ(block.size2(), 3u);
  EXPECT_EQ(block(0, 0), 21.0f);
  EXPECT_EQ(block(1, 2), -1.0f);
  // The reused matrix must be resized to the new block: row 0 with columns 2, 3 and 4, whose last
  // value is 4.
  file.readBlock(images, block, 0, 0, 2, kEnd);
  ASSERT_EQ(block.size2(), 3u);
  EXPECT_EQ(block(0, 2), 4.0f);
  HDF5File::DoubleMatrix asDoubles;
  file.readBlock(images, asDoubles, 3, kEnd, 4, kEnd);
  EXPECT_EQ(asDoubles(0, 0), -2.0);

  // The last index is inclusive, so row 4 is already one past a dataset of 4 rows. Only the
  // largest index is cut to the end; others out of range are errors.
  EXPECT_EQ(test::errorOf([&] { file.readBlock(images, block, 0, 4, 0, 0); }),
            "HDF5File::readBlock : Rows 0 to 4, columns 0 to 0 lie outside dataset /images of 4 x 5");
  // Two columns starting at 4 would need column 5, while the last one is 4. The block is refused
  // as a whole, and the dimensions checked next are unchanged.
  EXPECT_EQ(test::errorOf([&] { file.writeBlock(images, patch, 3, 4); }),
            "HDF5File::writeBlock : A block of 1 x 2 at row 3, column 4 does not fit into dataset /images of 4 x 5");
  EXPECT_EQ(file.getDimensions(images), std::make_pair(std::uint64_t{4}, std::uint64_t{5}));
  EXPECT_FALSE(file.isCompressed(images));
}

// Rows of floats taken straight from the file must be what HDF5 reads there, and refused where
// the file's bytes are not.
TEST_F(HDF5FileTest, WholeRowsReadBesideHdf5AreWhatHdf5ReadsOrRefused) {
  // Reads rows through readRowsBeside and turns a refusal into an empty vector. The buffer starts
  // at -7, which is not among the values written, so rows reported as read but not filled in would
  // show.
  const auto rows = [](const HDF5File& file, const Hdf5DataSet& dataSet, std::uint64_t first, std::uint64_t last,
                       std::uint64_t columns) {
    std::vector<float> values((last - first + 1) * columns, -7.0F);
    if (!file.readRowsBeside(dataSet, first, last, columns, values.data())) return std::vector<float>{};
    return values;
  };
  // The reference for the direct read: the same rows through readBlock with every column,
  // flattened in the matrix's storage order, which has to be row by row for the comparison to
  // hold.
  const auto hdf5Rows = [](const HDF5File& file, const Hdf5DataSet& dataSet, std::uint64_t first, std::uint64_t last) {
    HDF5File::FloatMatrix block;
    file.readBlock(dataSet, block, first, last, 0, std::numeric_limits<std::uint64_t>::max());
    return std::vector<float>(block.data().begin(), block.data().end());
  };
  HDF5File::FloatMatrix values(6, 5);
  for (unsigned r = 0; r < 6; ++r) {
    for (unsigned c = 0; c < 5; ++c) values(r, c) = static_cast<float>(10 * r + c) + 0.5F;
  }
  {
    HDF5File file(path(), true);
    file.writeValue(Hdf5Path("before"), 1.0);
    const Hdf5DataSet spectra = file.createDataSet2D(Hdf5Path("spectra"), HDF5File::DataType::Float, 6, 5);
    EXPECT_EQ(rows(file, spectra, 0, 0, 5), std::vector<float>{}) << "not written, not allocated";
    file.writeBlock(spectra, values, 0, 0);
    EXPECT_EQ(rows(file, spectra, 0, 5, 5), hdf5Rows(file, spectra, 0, 5));
    EXPECT_EQ(rows(file, spectra, 2, 3, 5), hdf5Rows(file, spectra, 2, 3));
    // Row 2, column 0 holds 10 * 2 + 0 + 0.5 = 20.5, a fixed number that guards against both ways
    // of reading being wrong alike.
    EXPECT_EQ(rows(file, spectra, 2, 3, 5)[0], 20.5F);
    HDF5File::FloatMatrix patch(1, 2, -1.0F);
    file.writeBlock(spectra, patch, 4, 3);
    // The patch covers columns 3 and 4 of row 4. The direct read follows it without an explicit
    // flush by the caller, so it must not return the older 43.5 and 44.5.
    EXPECT_EQ(rows(file, spectra, 4, 4, 5), (std::vector<float>{40.5F, 41.5F, 42.5F, -1.0F, -1.0F}));
    EXPECT_EQ(rows(file, spectra, 4, 6, 5), std::vector<float>{}) << "past the last row";
    EXPECT_EQ(rows(file, spectra, 3, 2, 5), std::vector<float>{});
    // The caller's row length must equal the dataset's 5 columns; with 4, the values would be
    // taken from the wrong places after the first row.
    EXPECT_EQ(rows(file, spectra, 0, 0, 4), std::vector<float>{}) << "rows of another length";

    const Hdf5DataSet doubles = file.createDataSet2D(Hdf5Path("doubles"), HDF5File::DataType::Double, 2, 2);
    file.writeMatrix(Hdf5Path("doubles"), HDF5File::DoubleMatrix(2, 2, 1.0));
    // Doubles are refused even though the shape fits, because their bytes cannot be handed out as
    // floats without conversion.
    EXPECT_EQ(rows(file, doubles, 0, 1, 2), std::vector<float>{});
    // Applies to datasets created from here on. A compressed dataset does not keep its rows as
    // plain floats in the file, so direct reading must refuse it while readBlock still works.
    file.setCompression(true);
    const Hdf5DataSet chunked = file.createDataSet2D(Hdf5Path("chunked"), HDF5File::DataType::Float, 6, 5);
    file.writeBlock(chunked, values, 0, 0);
    EXPECT_TRUE(file.isCompressed(chunked));
    EXPECT_EQ(rows(file, chunked, 0, 1, 5), std::vector<float>{});
    file.flushAndCollect();
  }
  // A writer killed after changing the rows leaves their old bytes in the journal: read only,
  // the file reads as at its last flush, which the bytes in the file are not.
  const int exit = test::runInChildProcess([&] {
    HDF5File file(path(), false);
    const Hdf5DataSet spectra = file.openDataSet(Hdf5Path("spectra"));
    // Overwrites the six rows with 3.0 and is killed before a flush, so neither the new values nor
    // a mixture may be returned afterwards.
    file.writeBlock(spectra, HDF5File::FloatMatrix(6, 5, 3.0F), 0, 0);
    ::kill(::getpid(), SIGKILL);
    return 0;
  });
  ASSERT_EQ(exit, 128 + SIGKILL);
  HDF5File file(path(), HDF5File::Access::ReadOnly);
  const Hdf5DataSet spectra = file.openDataSet(Hdf5Path("spectra"));
  EXPECT_EQ(rows(file, spectra, 0, 1, 5), std::vector<float>{});
  // The same rows that were refused above are still readable through HDF5, with row 0 as it was at
  // the last flush: 0.5 to 4.5.
  EXPECT_EQ(hdf5Rows(file, spectra, 0, 0), (std::vector<float>{0.5F, 1.5F, 2.5F, 3.5F, 4.5F}));
  // Opening for writing restores the old rows in the file itself, after which the direct read
  // through the earlier handle is allowed again and agrees with HDF5.
  file.reopenForWriting();
  EXPECT_EQ(rows(file, spectra, 0, 0, 5), (std::vector<float>{0.5F, 1.5F, 2.5F, 3.5F, 4.5F})) << "rolled back";
}

TEST_F(HDF5FileTest, DatasetsCloseWithTheirFileAndBelongToIt) {
  auto file = std::make_unique<HDF5File>(path(), true);
  HDF5File other(path("other.tvl"), true);
  const Hdf5DataSet dataSet = file->createDataSet1D(Hdf5Path("v"), HDF5File::DataType::Double, 3);
  // Copies of a handle share their fate: closing the file closes both, so a forgotten copy cannot
  // keep the file open or locked.
  const Hdf5DataSet copy = dataSet;
  EXPECT_EQ(dataSet.getPath(), Hdf5Path("v"));
  // A handle is tied to the HDF5File that opened it, and passing it to another one is refused by
  // name instead of reading from the wrong file.
  EXPECT_EQ(test::errorOf([&] { other.getDimensions(dataSet); }),
            "HDF5File::getDimensions : The dataset /v was not opened through file " + path("other.tvl"));
  file.reset();
  EXPECT_FALSE(dataSet.isOpen());
  EXPECT_FALSE(copy.isOpen());
  EXPECT_FALSE(Hdf5DataSet().isOpen());
  EXPECT_NO_THROW(HDF5File(path(), false)) << "nothing kept the file open";
}

TEST_F(HDF5FileTest, OperationsFromSeveralThreadsAreSerialised) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("g"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. file is shared by
    // reference and outlives them, since they are joined below.
    threads.emplace_back([&file, t] {
      for (int i = 0; i < 50; ++i) {
        // Thread number and counter make 4 * 50 = 200 different names, so a write lost between
        // threads lowers the counts checked below.
        const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        file.setTag(Hdf5Path("g"), name, name);
        file.writeValue(Hdf5Path("g").append(name), static_cast<double>(i));
      }
    });
  }
  // The joins must come before the counting, and a std::thread destroyed while still joinable
  // would end the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(file.getTags(Hdf5Path("g")).size(), 200u);
  EXPECT_EQ(file.getChildDatasets(Hdf5Path("g")).size(), 200u);
  EXPECT_EQ(file.getTag(Hdf5Path("g"), "t3_49"), "t3_49");
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
