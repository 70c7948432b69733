#include <fcntl.h>
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

std::string hdf5FileJournalBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Hdf5Path hdf5FileJournalGroup(int i) { return Hdf5Path("/g" + std::to_string(i)); }

// Groups with a tag and a small dataset each, named by number: the same work writes the same
// bytes in the same number of writes every time.
void hdf5FileJournalAdd(HDF5File& file, int from, int to) {
  for (int i = from; i < to; ++i) {
    file.createGroup(hdf5FileJournalGroup(i));
    file.setTag(hdf5FileJournalGroup(i), "name", "group " + std::to_string(i));
    file.writeVector(hdf5FileJournalGroup(i).append("values"), std::vector<double>(10, i));
  }
}

// Changes what the last flush wrote, so the next flush rewrites metadata in place.
void hdf5FileJournalChange(HDF5File& file) {
  for (int i = 0; i < 25; ++i) file.setTag(hdf5FileJournalGroup(i), "name", "changed");
  file.remove(hdf5FileJournalGroup(3));
  hdf5FileJournalAdd(file, 50, 75);
}

// Names of the root's members and the tag of the first group, as a reader of the file sees them.
std::string hdf5FileJournalState(const HDF5File& file) {
  return std::to_string(file.getChildGroups(Hdf5Path()).size()) + " groups, g0 " +
         file.getTag(hdf5FileJournalGroup(0), "name");
}

class HDF5FileJournal : public testing::Test {
protected:
  std::string path(const std::string& name = "p.tvl") const { return dir_.file(name); }
  std::string journal() const { return path() + ".journal"; }

  /// Adds 25 groups to the 25 the file has, flushes (the checkpoint; a copy of it goes to
  /// "checkpoint.tvl"), changes it again and flushes with the kill hook set to the write.
  /// Answers the number of writes of the second flush.
  std::uint64_t flushTwice(HDF5File& file, std::uint64_t killBeforeWrite) const {
    hdf5FileJournalAdd(file, 25, 50);
    file.flushAndCollect();
    std::filesystem::copy_file(file.getFileName(), path("checkpoint.tvl"),
                               std::filesystem::copy_options::overwrite_existing);
    hdf5FileJournalChange(file);
    JournaledFile::killBeforeWrite(killBeforeWrite);
    file.flushAndCollect();
    return JournaledFile::getWriteCount();
  }

  /// The number of writes of flushTwice's second flush, counted on a copy.
  std::uint64_t countSecondFlushWrites() const {
    std::filesystem::copy_file(path(), path("count.tvl"), std::filesystem::copy_options::overwrite_existing);
    const std::string counted = test::answerOfChildProcess([&] {
      HDF5File file(path("count.tvl"), false);
      return std::to_string(flushTwice(file, 0));
    });
    return std::stoull(counted);
  }

  /// A writer killed before that write of flushTwice's second flush (of so many) leaves the
  /// file that the flush before it wrote, byte for byte, or past the flush what it wrote; also
  /// once the user took the pair elsewhere (road answers the project's path afterwards, which
  /// goes to taken).
  void expectKilledFlushGoesBack(std::uint64_t killAt, std::uint64_t writes,
                                 std::string (*road)(const std::string&) = nullptr, std::string* taken = nullptr) const {
    std::unique_ptr<HDF5File> file;  // still open when the child is killed
    ASSERT_EQ(test::runAndKill([&] {
                file = std::make_unique<HDF5File>(path(), false);
                flushTwice(*file, killAt);
              }),
              128 + SIGKILL);
    const bool inside = killAt <= writes;
    ASSERT_TRUE(std::filesystem::exists(journal())) << "emptied by the flush when it ended";
    const std::string project = road != nullptr ? road(path()) : path();
    const std::string projectJournal = JournaledFile::getJournalName(project);
    if (taken != nullptr) *taken = project;

    if (inside) {
      // Read through the journal, then rolled back, it is the checkpoint byte for byte.
      const std::string checkpoint = hdf5FileJournalBytes(path("checkpoint.tvl"));
      {
        const JournaledFile reading(project, O_RDONLY);
        std::string seen(reading.getSize(), 'x');
        reading.read(0, seen.size(), seen.data());
        EXPECT_EQ(seen, checkpoint) << "read before write " << killAt << " of " << writes;
      }
      JournaledFile::rollBack(project);
      EXPECT_EQ(hdf5FileJournalBytes(project), checkpoint) << "killed before write " << killAt << " of " << writes;
    }
    EXPECT_EQ(test::answerOfChildProcess([&] { return hdf5FileJournalState(HDF5File(project, false)); }),
              inside ? "50 groups, g0 group 0" : "74 groups, g0 changed")
        << "killed before write " << killAt << " of " << writes;
    EXPECT_FALSE(std::filesystem::exists(projectJournal)) << "rolled back";
    EXPECT_FALSE(std::filesystem::exists(projectJournal + ".stale")) << "killed before write " << killAt;
  }

  /// expectKilledFlushGoesBack for a kill before each write of the second flush and after it,
  /// each from the file as it was before; halfway then looks at the project killed in the middle.
  void expectEveryKillGoesBack(std::string (*road)(const std::string&),
                               const std::function<void(const std::string& project)>& halfway = {}) const {
    const std::uint64_t writes = countSecondFlushWrites();
    ASSERT_GT(writes, 5u);
    const std::string pristine = path("pristine.tvl");
    std::filesystem::copy_file(path(), pristine);
    for (std::uint64_t killAt = 1; killAt <= writes + 1; ++killAt) {
      std::filesystem::copy_file(pristine, path(), std::filesystem::copy_options::overwrite_existing);
      std::filesystem::remove(journal());
      std::string project;
      expectKilledFlushGoesBack(killAt, writes, road, &project);
      if (testing::Test::HasFailure()) break;
      if (killAt == writes / 2 && halfway) halfway(project);
    }
  }

  /// A writer that changes the file and is killed before that write of its flush.
  void killInAFlush(std::uint64_t write) const {
    ASSERT_EQ(test::runAndKill([&] {
                HDF5File file(path(), false);
                hdf5FileJournalChange(file);
                JournaledFile::killBeforeWrite(write);
                file.flushAndCollect();
              }),
              128 + SIGKILL);
  }

  void SetUp() override {
    HDF5File file(path(), true);
    hdf5FileJournalAdd(file, 0, 25);
  }

  test::TempDir dir_;
};

// Where in the second flush the kill comes, as a share of that flush's writes (its last write
// empties the journal); above 1, after the flush.
class HDF5FileKilledInAFlush : public HDF5FileJournal, public testing::WithParamInterface<double> {};

TEST_P(HDF5FileKilledInAFlush, GoesBackToExactlyTheFlushBefore) {
  const std::uint64_t writes = countSecondFlushWrites();
  // Its pieces gathered: the journal's header and old bytes, the pieces, their marks, the checkpoint.
  ASSERT_GT(writes, 5u) << "a flush of that much writes in many places";
  const auto killAt = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(GetParam() * static_cast<double>(writes)));
  expectKilledFlushGoesBack(killAt, writes);
}

INSTANTIATE_TEST_SUITE_P(Writes, HDF5FileKilledInAFlush, testing::Values(0.0, 0.1, 0.5, 0.9, 1.0, 2.0));

// The writes of a flush share marks of the file's state: a kill between any two of them still
// goes back to the flush before.
TEST_F(HDF5FileJournal, AFlushKilledAtAnyOfItsWritesGoesBackToTheFlushBefore) { expectEveryKillGoesBack(nullptr); }

// What the user did with the pair after the writer was killed (left in place: above).
struct HDF5FileRoadCase {
  const char* name;
  std::string (*road)(const std::string& path);
};

class HDF5FileKilledAndTaken : public HDF5FileJournal, public testing::WithParamInterface<HDF5FileRoadCase> {};

// Killed at any write of a flush and then moved, copied or rewritten by a copy of itself, the
// project still goes back to exactly the flush before: its journal belongs to it wherever the
// pair lies. The reopened file is a plain HDF5 file with its user block, as h5py reads it.
TEST_P(HDF5FileKilledAndTaken, GoesBackToExactlyTheFlushBefore) {
  expectEveryKillGoesBack(GetParam().road, [&](const std::string& project) {
    EXPECT_EQ(test::runH5py(dir_.path().string(),
                            "f = h5py.File(sys.argv[1], 'r')\n"
                            "print(f.userblock_size, len(f), 'g60' in f, list(f['g49/values'][:2]))\n",
                            project),
              "512 50 False [49.0, 49.0]\n");
  });
}

INSTANTIATE_TEST_SUITE_P(
    Roads, HDF5FileKilledAndTaken,
    testing::Values(HDF5FileRoadCase{"MovedToAnotherFileSystem", &test::moveWithJournalToAnotherFileSystem},
                    HDF5FileRoadCase{"CopiedWithItsJournal", &test::copyWithJournal},
                    HDF5FileRoadCase{"ReplacedByACopyOfItself", &test::replaceByACopyOfItself},
                    HDF5FileRoadCase{"RewrittenInPlaceByACopyOfItself", &test::rewriteInPlaceByACopyOfItself}),
    [](const auto& info) { return std::string(info.param.name); });

// A deep copy writes the data of its small datasets in runs as it ends, their old bytes first:
// killed at any of its writes, into space the file freed before its last flush or past its end,
// the file goes back to that flush byte for byte.
TEST_F(HDF5FileJournal, ACopyKilledAtAnyOfItsWritesGoesBackToTheFlushBefore) {
  {
    HDF5File file(path(), false);
    file.createGroup(Hdf5Path("/tree"));
    for (int i = 0; i < 20; ++i) {
      const Hdf5Path member("/tree/t" + std::to_string(i));
      file.createGroup(member);
      file.setTag(member, "name", "member " + std::to_string(i));
      file.writeVector(member.append("values"), std::vector<double>(10, i));
    }
  }
  // Opens the file, frees space and flushes (a copy of that checkpoint goes to
  // "checkpoint.tvl"), then copies "/tree" with the kill hook set; answers the copy's writes.
  const auto copyAfterAFlush = [&](std::uint64_t killAt) {
    HDF5File file(path(), false);
    for (int i = 0; i < 5; ++i) file.remove(hdf5FileJournalGroup(i));
    file.flushAndCollect();
    std::filesystem::copy_file(path(), path("checkpoint.tvl"), std::filesystem::copy_options::overwrite_existing);
    JournaledFile::killBeforeWrite(killAt);
    file.copy(Hdf5Path("/tree"), Hdf5Path("/copy"));
    const std::uint64_t writes = JournaledFile::getWriteCount();
    file.flushAndCollect();
    return writes;
  };
  const std::string pristine = path("pristine.tvl");
  std::filesystem::copy_file(path(), pristine);
  const std::uint64_t writes =
      std::stoull(test::answerOfChildProcess([&] { return std::to_string(copyAfterAFlush(0)); }));
  ASSERT_GE(writes, 2u) << "the datasets' data and the marks around it";
  EXPECT_EQ(test::answerOfChildProcess([&] {
              const HDF5File file(path(), false);
              return std::to_string(file.getChildGroups(Hdf5Path()).size()) + " groups, " +
                     file.getTag(Hdf5Path("/copy/t7"), "name") + " copied";
            }),
            "22 groups, member 7 copied")
      << "uninterrupted";
  for (std::uint64_t killAt = 1; killAt <= writes; ++killAt) {
    std::filesystem::copy_file(pristine, path(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(test::runAndKill([&] { copyAfterAFlush(killAt); }), 128 + SIGKILL);
    {
      const JournaledFile reading(path(), O_RDONLY);
      std::string seen(reading.getSize(), 'x');
      reading.read(0, seen.size(), seen.data());
      EXPECT_EQ(seen, hdf5FileJournalBytes(path("checkpoint.tvl"))) << "read before write " << killAt << " of " << writes;
    }
    JournaledFile::rollBack(path());
    EXPECT_EQ(hdf5FileJournalBytes(path()), hdf5FileJournalBytes(path("checkpoint.tvl")))
        << "killed before write " << killAt << " of " << writes;
    EXPECT_FALSE(std::filesystem::exists(journal())) << "rolled back";
    EXPECT_FALSE(std::filesystem::exists(path() + ".journal.stale")) << "killed before write " << killAt;
    EXPECT_EQ(test::answerOfChildProcess([&] {
                const HDF5File file(path(), false);
                return std::to_string(file.getChildGroups(Hdf5Path()).size()) + " groups, copy " +
                       (file.hasElement(Hdf5Path("/copy")) ? "made" : "absent");
              }),
              "21 groups, copy absent")
        << "killed before write " << killAt << " of " << writes;
    if (HasFailure()) break;
  }
}

// A snapshot copies thousands of small datasets: their data goes out in a few runs at the
// copy's end, as a flush's pieces do, not in a write or two of its own each, and reads right
// after the copy, before any flush, see every copied value.
TEST_F(HDF5FileJournal, ACopyWritesTheDataOfItsSmallDatasetsInAFewRuns) {
  {
    HDF5File file(path(), false);
    file.createGroup(Hdf5Path("/tree"));
    for (int i = 0; i < 40; ++i) {
      const Hdf5Path member("/tree/t" + std::to_string(i));
      file.createGroup(member);
      file.writeVector(member.append("values"), std::vector<double>(10, i));
    }
  }
  EXPECT_EQ(test::answerOfChildProcess([&] {
              HDF5File file(path(), false);
              file.flushAndCollect();
              JournaledFile::killBeforeWrite(0);
              file.copy(Hdf5Path("/tree"), Hdf5Path("/copy"));
              const std::uint64_t writes = JournaledFile::getWriteCount();
              std::string seen;
              for (int i = 0; i < 40; i += 13) {
                std::vector<double> values;
                file.readVector(Hdf5Path("/copy/t" + std::to_string(i) + "/values"), values);
                seen += std::to_string(values.size()) + "x" + std::to_string(static_cast<int>(values.back())) + " ";
              }
              return std::string(writes <= 8 ? "few" : "many (" + std::to_string(writes) + ")") + " writes, " + seen;
            }),
            "few writes, 10x0 10x13 10x26 10x39 ");
}

TEST_F(HDF5FileJournal, ACleanCloseLeavesNoJournal) {
  {
    HDF5File file(path(), false);
    hdf5FileJournalChange(file);
    file.flushAndCollect();
    file.setTag(hdf5FileJournalGroup(0), "name", "after the flush");
    EXPECT_TRUE(std::filesystem::exists(journal())) << "open for writing, the file has changes to undo";
  }
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(hdf5FileJournalState(HDF5File(path(), false)), "49 groups, g0 after the flush");
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

// A checkpoint finds the journal of every file of the driver, also of one opened twice, and of
// no file of another driver.
TEST_F(HDF5FileJournal, ACheckpointFindsTheJournalOfItsOwnFilesOnly) {
  const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
  ASSERT_GE(JournalingFileDriver::use(access), 0);
  const hid_t journaled = H5Fopen(path().c_str(), H5F_ACC_RDWR, access);
  H5Pclose(access);
  ASSERT_GE(journaled, 0);
  const hid_t group = H5Gcreate2(journaled, "/added", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(group, 0);
  H5Gclose(group);
  ASSERT_GE(H5Fflush(journaled, H5F_SCOPE_LOCAL), 0);
  EXPECT_TRUE(std::filesystem::exists(journal()));
  EXPECT_TRUE(JournalingFileDriver::checkpoint(journaled));
  EXPECT_EQ(H5Fclose(journaled), 0);

  const hid_t plain = H5Fcreate(path("plain.h5").c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(plain, 0);
  H5E_BEGIN_TRY { EXPECT_FALSE(JournalingFileDriver::checkpoint(plain)); }
  H5E_END_TRY;
  H5Eclear2(H5E_DEFAULT);
  EXPECT_EQ(H5Fclose(plain), 0);
  EXPECT_FALSE(std::filesystem::exists(path("plain.h5") + ".journal"));
  // The journaled file's checkpoint held: it opens as it was flushed.
  EXPECT_EQ(HDF5File(path(), false).getChildGroups(Hdf5Path()).size(), 26u);
}

// Checked, the file changes only once accepted: unaccepted, even HDF5's own marks of a file open
// for writing go back, and no journal stays.
TEST_F(HDF5FileJournal, ACheckedFileChangesOnlyOnceAccepted) {
  const std::string before = test::fileSha256(path());
  {
    HDF5File file(path(), HDF5File::Access::Checked);
    EXPECT_TRUE(file.isReadOnly());
    EXPECT_EQ(hdf5FileJournalState(file), "25 groups, g0 group 0");
    file.setTag(hdf5FileJournalGroup(0), "name", "unaccepted");
    file.flushAndCollect();
  }
  EXPECT_EQ(test::fileSha256(path()), before);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_FALSE(std::filesystem::exists(journal() + ".stale"));
  {
    HDF5File file(path(), HDF5File::Access::Checked);
    file.reopenForWriting();
    EXPECT_FALSE(file.isReadOnly());
    file.setTag(hdf5FileJournalGroup(0), "name", "accepted");
  }
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(hdf5FileJournalState(HDF5File(path(), false)), "25 groups, g0 accepted");
}

// Killed while checking, the file rolls back to what it was; a journal a killed writer left is
// no file to check for writing, and stays as it was for the opening that rolls it back.
TEST_F(HDF5FileJournal, ACheckedOpeningKilledOrMeetingAJournalLeavesTheFileAsItWas) {
  const std::string before = hdf5FileJournalBytes(path());
  ASSERT_EQ(test::runAndKill([&] {
              auto* file = new HDF5File(path(), HDF5File::Access::Checked);  // never closed
              (void)hdf5FileJournalState(*file);
            }),
            128 + SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(journal())) << "HDF5 marked the file open for writing";
  const std::string left = hdf5FileJournalBytes(journal());
  EXPECT_EQ(test::errorOf([&] { HDF5File(path(), HDF5File::Access::Checked); }),
            "HDF5File : Cannot check " + path() + " for writing: a journal lies beside it");
  EXPECT_EQ(hdf5FileJournalBytes(journal()), left);
  EXPECT_EQ(hdf5FileJournalState(HDF5File(path(), HDF5File::Access::ReadOnly)), "25 groups, g0 group 0");
  JournaledFile::rollBack(path());
  EXPECT_EQ(hdf5FileJournalBytes(path()), before);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

// Nobody but the holder of the file's lock touches its journal: an opening refused by the lock
// leaves the writer's journal, and the writer's work, as they were.
TEST_F(HDF5FileJournal, TheFilesLockCoversItsJournal) {
  HDF5File file(path(), false);
  file.flushAndCollect();
  hdf5FileJournalChange(file);
  const std::string left = hdf5FileJournalBytes(journal());
  ASSERT_GT(left.size(), 20u);
  EXPECT_EQ(test::errorInChildProcess([&] { HDF5File(path(), false); }), "File is locked: " + path());
  EXPECT_EQ(hdf5FileJournalBytes(journal()), left);
  file.flushAndCollect();
  EXPECT_EQ(hdf5FileJournalState(file), "49 groups, g0 changed");
}

TEST_F(HDF5FileJournal, ANewFileNeverMeetsTheJournalOfAnEarlierOne) {
  // A journal left by a writer killed in a flush, of a file that was moved away without it.
  killInAFlush(5);
  const std::string left = hdf5FileJournalBytes(journal());
  std::filesystem::rename(path(), path("elsewhere.tvl"));
  {
    HDF5File file(path(), true);
    hdf5FileJournalAdd(file, 0, 2);
  }
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(hdf5FileJournalBytes(journal() + ".stale"), left) << "it may hold the last flush of the file moved away";
  EXPECT_EQ(hdf5FileJournalState(HDF5File(path(), false)), "2 groups, g0 group 0");
}

// An older copy of the same project put in its place after a writer was killed there: it has
// the project's stamp, but not the state the journal's last write left, and the journal rolled
// back onto it would mix two versions. It opens as it is, and the journal is kept.
TEST_F(HDF5FileJournal, AnOlderVersionOfTheProjectInItsPlaceOpensAsItIsAndTheJournalIsKept) {
  const std::string older = hdf5FileJournalBytes(path());
  {
    HDF5File file(path(), false);
    hdf5FileJournalAdd(file, 25, 50);
  }
  killInAFlush(3);
  const std::string left = hdf5FileJournalBytes(journal());
  test::copyOverInPlace(path(), older);
  EXPECT_EQ(test::answerOfChildProcess([&] {
              const test::LogCapture log;
              std::string text = hdf5FileJournalState(HDF5File(path(), false));
              for (const std::string& message : log.messages("JournaledFile")) text += "\n" + message;
              return text;
            }),
            "25 groups, g0 group 0\nDid not restore " + path() + " from " + journal() +
                ": the file is not as the journal's last write left it: it is another version of the project, or "
                "was changed afterwards; kept the journal as " +
                journal() + ".stale");
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(hdf5FileJournalBytes(journal() + ".stale"), left);
}

// A damaged project beside another project's journal, opened for writing and for reading: HDF5
// refuses it, and the refusal says that the journal was set aside and where it is.
TEST_F(HDF5FileJournal, AProjectThatCannotBeOpenedTellsOfTheJournalSetAside) {
  killInAFlush(3);
  std::filesystem::rename(journal(), path("other.journal"));
  std::filesystem::remove(path());
  {
    HDF5File file(path(), true);
    hdf5FileJournalAdd(file, 0, 3);
  }
  std::filesystem::resize_file(path(), std::filesystem::file_size(path()) / 2);
  const std::string refusal = "The project " + path() +
                              " was not restored to its last saved state after the program writing it stopped: the "
                              "journal belongs to another project. Its journal was kept as " +
                              journal() + ".stale. The project cannot be opened as it is.";
  for (const auto access : {HDF5File::Access::ReadWrite, HDF5File::Access::ReadOnly}) {
    std::filesystem::copy_file(path("other.journal"), journal());
    std::filesystem::remove(journal() + ".stale");
    EXPECT_EQ(test::errorInChildProcess([&] { HDF5File(path(), access); }), refusal);
    EXPECT_FALSE(std::filesystem::exists(journal()));
    EXPECT_EQ(hdf5FileJournalBytes(journal() + ".stale"), hdf5FileJournalBytes(path("other.journal")));
  }
}

// A project put at the path after a writer was killed there: the journal left behind is not
// the new file's. The new project is smaller than the killed one.
struct HDF5FileReplacementCase {
  const char* name;
  void (*replace)(const std::string& path, const std::string& project);
};

void hdf5FileJournalCopiedOver(const std::string& path, const std::string& project) {
  test::copyOverInPlace(path, project);
}

// HDF5 takes bytes past its end of file.
void hdf5FileJournalCopiedOverWithTheSameSize(const std::string& path, const std::string& project) {
  std::string padded = project;
  padded.resize(std::filesystem::file_size(path), '\0');
  test::copyOverInPlace(path, padded);
}

void hdf5FileJournalRenamedOver(const std::string& path, const std::string& project) {
  std::ofstream(path + ".new", std::ios::binary) << project;
  std::filesystem::rename(path + ".new", path);
}

class HDF5FileJournalReplaced : public HDF5FileJournal, public testing::WithParamInterface<HDF5FileReplacementCase> {
protected:
  /// The number of writes of killInAFlush's flush, counted on a copy.
  std::uint64_t countFlushWrites() const {
    std::filesystem::copy_file(path(), path("count.tvl"), std::filesystem::copy_options::overwrite_existing);
    return std::stoull(test::answerOfChildProcess([&] {
      HDF5File file(path("count.tvl"), false);
      hdf5FileJournalChange(file);
      JournaledFile::killBeforeWrite(0);
      file.flushAndCollect();
      return std::to_string(JournaledFile::getWriteCount());
    }));
  }

  /// Kills a writer inside a flush (before its last write, which empties the journal), then
  /// puts a project of 3 groups at the path; answers the journal the writer left.
  std::string killAndReplace() {
    killInAFlush(countFlushWrites());
    const std::string left = hdf5FileJournalBytes(journal());
    EXPECT_GT(left.size(), 220u) << "the flush had saved old bytes";
    {
      HDF5File other(path("other.tvl"), true);
      hdf5FileJournalAdd(other, 0, 3);
    }
    const std::string project = hdf5FileJournalBytes(path("other.tvl"));
    EXPECT_LT(project.size(), std::filesystem::file_size(path()));
    GetParam().replace(path(), project);
    return left;
  }

  /// The project's groups, its first tag and the values of its last group, as a reader sees them.
  static std::string contents(const HDF5File& file) {
    std::vector<double> values;
    file.readVector(hdf5FileJournalGroup(2).append("values"), values);
    std::string text = hdf5FileJournalState(file) + ", g2";
    for (double value : values) text += " " + std::to_string(static_cast<int>(value));
    return text;
  }

  std::string setAside() const {
    return "Did not restore " + path() + " from " + journal() + ": the journal belongs to another project; kept the " +
           "journal as " + journal() + ".stale";
  }
};

constexpr const char* kHDF5FileJournalNew = "3 groups, g0 group 0, g2 2 2 2 2 2 2 2 2 2 2";

TEST_P(HDF5FileJournalReplaced, OpensAsTheNewProjectAndSetsTheJournalAside) {
  const std::string left = killAndReplace();
  const std::string answer = test::answerOfChildProcess([&] {
    const test::LogCapture log;
    std::string text = contents(HDF5File(path(), false));
    for (const std::string& message : log.messages("JournaledFile")) text += "\n" + message;
    return text;
  });
  EXPECT_EQ(answer, std::string(kHDF5FileJournalNew) + "\n" + setAside());
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(hdf5FileJournalBytes(journal() + ".stale"), left);
  EXPECT_EQ(contents(HDF5File(path(), false)), kHDF5FileJournalNew) << "opened again";
}

TEST_P(HDF5FileJournalReplaced, AReadOnlyOpeningReadsTheNewFile) {
  const std::string left = killAndReplace();
  const std::string replaced = hdf5FileJournalBytes(path());
  EXPECT_EQ(test::answerOfChildProcess([&] { return contents(HDF5File(path(), HDF5File::Access::ReadOnly)); }),
            kHDF5FileJournalNew);
  EXPECT_EQ(hdf5FileJournalBytes(path()), replaced) << "read only";
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(hdf5FileJournalBytes(journal() + ".stale"), left);
}

INSTANTIATE_TEST_SUITE_P(
    Projects, HDF5FileJournalReplaced,
    testing::Values(HDF5FileReplacementCase{"CopiedOver", &hdf5FileJournalCopiedOver},
                    HDF5FileReplacementCase{"CopiedOverWithTheSameSize", &hdf5FileJournalCopiedOverWithTheSameSize},
                    HDF5FileReplacementCase{"RenamedOver", &hdf5FileJournalRenamedOver}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::storage::hdf5
