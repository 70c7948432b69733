#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tavri/ms/storage/hdf5/JournalFormat.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

// The journal's header: the file's identity (68 bytes) and two marks of its state (76 each).
constexpr std::uint64_t kJournaledFileTestHeader = 236;

std::string journaledFileTestRead(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void journaledFileTestWrite(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A file of 1,000 bytes "0123456789…" that the tests change and roll back.
class JournaledFileTest : public testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 1000; ++i) original_ += static_cast<char>('0' + i % 10);
    journaledFileTestWrite(file(), original_);
  }

  std::string file() const { return dir_.file("p.tvl"); }
  std::string journal() const { return dir_.file("p.tvl.journal"); }

  /// A process that changed the file and died: the journal stays where it is.
  void changeAndDie(const std::function<void(JournaledFile&)>& change) const {
    JournaledFile opened(file(), O_RDWR);
    change(opened);
  }

  /// The journal a process killed before its killAtth write left goes back onto the file.
  void expectRolledBackAsItsOwn(std::uint64_t killAt) const {
    test::LogCapture log;
    JournaledFile::rollBack(file());
    EXPECT_EQ(journaledFileTestRead(file()), original_) << "killed before write " << killAt;
    EXPECT_THAT(log.lines(), testing::Not(testing::Contains(testing::HasSubstr("Did not restore"))))
        << "killed before write " << killAt;
    EXPECT_FALSE(std::filesystem::exists(journal() + ".stale"));
  }

  /// Gives the file a stamp, as the project file layer gives a new file; answers its bytes.
  std::string stampFile() const {
    {
      JournaledFile opened(file(), O_RDWR);
      opened.stamp();
      opened.checkpoint();
    }
    JournaledFile::removeJournal(file());
    return journaledFileTestRead(file());
  }

  /// Writes "A" ten times at 100 and is killed right after the record of its second write,
  /// "B" ten times at 500, reached the journal, before the write.
  void killAfterTheSecondRecord() const {
    ASSERT_EQ(test::runInChildProcess([&] {
                JournaledFile opened(file(), O_RDWR);
                opened.write(100, 10, "AAAAAAAAAA");
                JournaledFile::killBeforeWrite(2);
                opened.write(500, 10, "BBBBBBBBBB");
                return 0;
              }),
              128 + SIGKILL);
  }

  /// Killed before each of its first `writes` writes, a process running `change` leaves a file
  /// that rolls back as its own.
  void expectEachKillRollsBack(std::uint64_t writes, const std::function<void(JournaledFile&)>& change) const {
    for (std::uint64_t killAt = 1; killAt <= writes; ++killAt) {
      const int status = test::runInChildProcess([&] {
        JournaledFile opened(file(), O_RDWR);
        JournaledFile::killBeforeWrite(killAt);
        change(opened);
        ::raise(SIGKILL);
        return 0;
      });
      ASSERT_EQ(status, 128 + SIGKILL) << "killed before write " << killAt;
      expectRolledBackAsItsOwn(killAt);
    }
  }

  test::TempDir dir_;
  std::string original_;
};

TEST_F(JournaledFileTest, RollingBackRestoresOverwrittenBytesAndCutsWhatWasAppended) {
  changeAndDie([](JournaledFile& opened) {
    opened.write(100, 5, "AAAAA");
    opened.write(98, 10, "BBBBBBBBBB");  // over the first change and beyond it
    opened.write(990, 20, "CCCCCCCCCCCCCCCCCCCC");  // across the old end
    opened.truncate(500);
    opened.write(600, 3, "DDD");
  });
  ASSERT_NE(journaledFileTestRead(file()), original_);
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST_F(JournaledFileTest, ACheckpointIsWhatTheFileGoesBackTo) {
  std::string checkpoint;
  changeAndDie([&](JournaledFile& opened) {
    opened.write(10, 3, "XYZ");
    opened.write(1000, 4, "tail");
    opened.checkpoint();
    checkpoint = journaledFileTestRead(file());
    opened.write(11, 3, "QQQ");
    opened.write(1002, 4, "more");
  });
  JournaledFile::rollBack(file());
  EXPECT_EQ(checkpoint, original_.substr(0, 10) + "XYZ" + original_.substr(13) + "tail");
  EXPECT_EQ(journaledFileTestRead(file()), checkpoint);
}

// Only the first overwrite of a range since the checkpoint is saved, and nothing of what is
// appended past the checkpoint's end: the header, then a record of 20 bytes and the old bytes.
TEST_F(JournaledFileTest, SavesEachOldByteOnceAndNothingOfWhatIsAppended) {
  const std::string journalName = journal();
  changeAndDie([&](JournaledFile& opened) {
    opened.write(1000, 5000, std::string(5000, 'n').data());
    EXPECT_EQ(std::filesystem::file_size(journalName), kJournaledFileTestHeader);
    opened.write(200, 100, std::string(100, 'a').data());
    opened.write(250, 50, std::string(50, 'b').data());
    EXPECT_EQ(std::filesystem::file_size(journalName), kJournaledFileTestHeader + 20u + 100u);
    opened.checkpoint();
    EXPECT_EQ(std::filesystem::file_size(journalName), 0u);
  });
}

// HDF5 cuts off what it freed at the end of the file: a large object removed would otherwise be
// copied into the journal whole.
TEST_F(JournaledFileTest, ACutBelowTheCheckpointWaitsForTheNextOneInsteadOfBeingSaved) {
  const std::string journalName = journal();
  const std::string fileName = file();
  changeAndDie([&](JournaledFile& opened) {
    opened.truncate(100);
    EXPECT_EQ(opened.getSize(), 100u);
    EXPECT_EQ(std::filesystem::file_size(fileName), 1000u);
    EXPECT_EQ(std::filesystem::file_size(journalName), kJournaledFileTestHeader) << "the header alone";
    opened.write(200, 3, "abc");  // the bytes between read as zeros, as in a file that grows
    std::string seen(203, 'x');
    opened.read(0, seen.size(), seen.data());
    EXPECT_EQ(seen, original_.substr(0, 100) + std::string(100, '\0') + "abc");
  });
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);

  {
    JournaledFile opened(file(), O_RDWR);
    opened.truncate(100);
    opened.checkpoint();
    EXPECT_EQ(std::filesystem::file_size(fileName), 100u);
  }
  JournaledFile::removeJournal(file());
}

// Small reads come from blocks of the file kept in memory: each read sees the file as the
// writes, cuts and checkpoints before it left it, across the end of the file and between blocks.
TEST_F(JournaledFileTest, SmallReadsSeeEveryChangeBeforeThem) {
  std::string model = original_;
  JournaledFile opened(file(), O_RDWR);
  const auto change = [&](std::uint64_t offset, const std::string& bytes) {
    opened.write(offset, bytes.size(), bytes.data());
    if (model.size() < offset + bytes.size()) model.resize(offset + bytes.size(), '\0');
    model.replace(offset, bytes.size(), bytes);
  };
  const auto seen = [&](std::uint64_t offset, std::uint64_t size) {
    std::string bytes(size, 'x');
    opened.read(offset, size, bytes.data());
    std::string expected = offset < model.size() ? model.substr(offset, size) : std::string();
    expected.resize(size, '\0');
    EXPECT_EQ(bytes, expected) << "at " << offset;
  };
  seen(990, 20);
  change(995, "ABCDEFGHIJ");
  seen(990, 20);
  change(16380, "crossing");  // over the border of two blocks, past a gap of zeros
  seen(16370, 30);
  seen(990, 20);
  opened.truncate(500);  // waits for the checkpoint: the bytes stay on disk but read as zeros
  model.resize(500);
  seen(490, 20);
  seen(16370, 30);
  opened.checkpoint();
  change(600, "zz");
  seen(490, 120);
  seen(16370, 30);
}

TEST_F(JournaledFileTest, AReadOnlyOpeningSeesTheCheckpointAndChangesNothing) {
  changeAndDie([](JournaledFile& opened) {
    opened.write(0, 4, "HEAD");
    opened.write(1000, 4, "tail");
  });
  const std::string changedFile = journaledFileTestRead(file());
  const std::string changedJournal = journaledFileTestRead(journal());
  {
    const JournaledFile reading(file(), O_RDONLY);
    EXPECT_EQ(reading.getSize(), 1000u);
    std::string seen(1010, 'x');
    reading.read(0, seen.size(), seen.data());
    EXPECT_EQ(seen, original_ + std::string(10, '\0'));
  }
  EXPECT_EQ(journaledFileTestRead(file()), changedFile);
  EXPECT_EQ(journaledFileTestRead(journal()), changedJournal);
}

TEST_F(JournaledFileTest, AJournalLeftBehindIsNeverWrittenOver) {
  changeAndDie([](JournaledFile& opened) { opened.write(0, 1, "x"); });
  JournaledFile again(file(), O_RDWR);
  EXPECT_THAT([&] { again.write(0, 1, "y"); },
              ThrowsMessage<std::runtime_error>(StrEq("Cannot create the journal " + journal() + ": File exists")));
}

// A record that is not whole belongs to a write that never started: the journal ends before it.
struct JournaledFileTornCase {
  const char* name;
  std::size_t keptOfLastRecord;  ///< bytes of the second record kept
  bool flipLastByte;
};

class JournaledFileTorn : public JournaledFileTest, public testing::WithParamInterface<JournaledFileTornCase> {};

TEST_P(JournaledFileTorn, RollsBackTheWholeRecordsAndIgnoresTheTornOne) {
  killAfterTheSecondRecord();
  std::string firstDone = original_;
  firstDone.replace(100, 10, "AAAAAAAAAA");
  ASSERT_EQ(journaledFileTestRead(file()), firstDone);
  // As a kill inside the append would have left it: the second record in part.
  std::string torn = journaledFileTestRead(journal());
  ASSERT_EQ(torn.size(), kJournaledFileTestHeader + 2 * (20u + 10u));
  torn.resize(kJournaledFileTestHeader + 30 + GetParam().keptOfLastRecord);
  if (GetParam().flipLastByte) torn.back() = static_cast<char>(torn.back() ^ 1);
  journaledFileTestWrite(journal(), torn);

  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

INSTANTIATE_TEST_SUITE_P(Records, JournaledFileTorn,
                         testing::Values(JournaledFileTornCase{"HalfAHeader", 9, false},
                                         JournaledFileTornCase{"HeaderWithoutBytes", 20, false},
                                         JournaledFileTornCase{"BytesCutShort", 25, false},
                                         JournaledFileTornCase{"WrongChecksum", 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stamped file is its journal's wherever the pair went, and a torn last record still ends
// the journal there.
TEST_F(JournaledFileTest, ATornJournalOfAStampedFileMovedElsewhereRollsBackItsWholeRecords) {
  const std::string stamped = stampFile();
  ASSERT_EQ(stamped.substr(0, 8), "TVLSTMP1");
  killAfterTheSecondRecord();
  std::string torn = journaledFileTestRead(journal());
  // The old bytes of the save mark come first, before those of the two writes.
  ASSERT_EQ(torn.size(), kJournaledFileTestHeader + (20u + JournalFormat::kSaveMarkSize) + 2 * (20u + 10u));
  torn.resize(torn.size() - 5);
  journaledFileTestWrite(journal(), torn);
  const std::string moved = test::moveWithJournalToAnotherFileSystem(file());
  test::LogCapture log;
  JournaledFile::rollBack(moved);
  EXPECT_EQ(journaledFileTestRead(moved), stamped);
  EXPECT_FALSE(std::filesystem::exists(moved + ".journal"));
  EXPECT_FALSE(std::filesystem::exists(moved + ".journal.stale"));
  EXPECT_THAT(log.lines(), testing::Not(testing::Contains(testing::HasSubstr("Did not restore"))));
}

// The journal in the format an earlier version wrote: its magic, the first bytes of today's
// identity after the magic and a CRC-32 of both, then the same marks and records.
std::string journaledFileTestEarlierFormat(const std::string& journal, const char* magic, std::size_t kept) {
  std::string earlier = magic + journal.substr(8, kept);
  const std::uint32_t crc = JournalFormat::checksum(earlier.data(), earlier.size());
  earlier.append(reinterpret_cast<const char*>(&crc), sizeof(crc));
  return earlier + journal.substr(JournalFormat::kIdentitySize);
}

// "TVLUNDO2": the identity without a stamp (52 bytes, its CRC-32 at 48).
std::string journaledFileTestPreviousFormat(const std::string& journal) {
  return journaledFileTestEarlierFormat(journal, "TVLUNDO2", 40);
}

// A journal left by the previous version, which knew its file by device and inode only: it still
// rolls back onto its file where it lies, and is set aside once another file is at the path.
TEST_F(JournaledFileTest, AJournalOfThePreviousFormatIsStillRead) {
  for (const bool replaced : {false, true}) {
    journaledFileTestWrite(file(), original_);
    changeAndDie([](JournaledFile& opened) {
      opened.write(100, 5, "AAAAA");
      opened.write(990, 20, "CCCCCCCCCCCCCCCCCCCC");
    });
    const std::string previous = journaledFileTestPreviousFormat(journaledFileTestRead(journal()));
    journaledFileTestWrite(journal(), previous);
    if (replaced) test::replaceByACopyOfItself(file());
    const std::string killed = journaledFileTestRead(file());
    test::LogCapture log;
    JournaledFile::rollBack(file());
    EXPECT_EQ(journaledFileTestRead(file()), replaced ? killed : original_) << replaced;
    EXPECT_FALSE(std::filesystem::exists(journal()));
    if (!replaced) {
      EXPECT_FALSE(std::filesystem::exists(journal() + ".stale"));
      continue;
    }
    EXPECT_EQ(journaledFileTestRead(journal() + ".stale"), previous);
    EXPECT_THAT(log.messages("JournaledFile"),
                ElementsAre("Did not restore " + file() + " from " + journal() +
                            ": the file was moved, copied or replaced after the journal was written; kept the journal "
                            "as " +
                            journal() + ".stale"));
  }
}

// "TVLUNDO3", of a stamped file: the identity up to the stamp (68 bytes, its CRC-32 at 64), no
// save mark.
std::string journaledFileTestStampedFormat(const std::string& journal) {
  return journaledFileTestEarlierFormat(journal, "TVLUNDO3", 56);
}

// A journal the version before left beside a stamped file still rolls back onto it, also once
// the pair was moved to another file system.
TEST_F(JournaledFileTest, AJournalOfTheStampedFormatBeforeIsStillRead) {
  const std::string stamped = stampFile();
  for (const bool moved : {false, true}) {
    journaledFileTestWrite(file(), stamped);
    changeAndDie([](JournaledFile& opened) {
      opened.write(100, 5, "AAAAA");
      opened.write(990, 20, "CCCCCCCCCCCCCCCCCCCC");
    });
    journaledFileTestWrite(journal(), journaledFileTestStampedFormat(journaledFileTestRead(journal())));
    const std::string project = moved ? test::moveWithJournalToAnotherFileSystem(file()) : file();
    test::LogCapture log;
    JournaledFile::rollBack(project);
    EXPECT_EQ(journaledFileTestRead(project), stamped) << moved;
    EXPECT_FALSE(std::filesystem::exists(project + ".journal")) << moved;
    EXPECT_FALSE(std::filesystem::exists(project + ".journal.stale")) << moved;
    EXPECT_THAT(log.lines(), testing::Not(testing::Contains(testing::HasSubstr("Did not restore")))) << moved;
    if (moved) std::filesystem::rename(project, file());
  }
}

// Opened read-only over a killed writer's journal, the file reads as its checkpoint and is never
// written: not by a cut, not by a checkpoint; a write is refused.
TEST_F(JournaledFileTest, AReadOnlyOpeningNeverWritesTheFile) {
  changeAndDie([](JournaledFile& opened) { opened.write(990, 20, "CCCCCCCCCCCCCCCCCCCC"); });
  const std::string killed = journaledFileTestRead(file());
  const std::string left = journaledFileTestRead(journal());
  {
    JournaledFile reading(file(), O_RDONLY);
    ASSERT_EQ(reading.getSize(), original_.size());
    reading.truncate(10);
    reading.checkpoint();
    EXPECT_THROW(reading.write(0, 1, "x"), std::runtime_error);
  }
  EXPECT_EQ(journaledFileTestRead(file()), killed);
  EXPECT_EQ(journaledFileTestRead(journal()), left);
}

TEST_F(JournaledFileTest, ATornJournalHeaderMeansNothingWasChanged) {
  journaledFileTestWrite(journal(), "TVLUND");
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

// What happens at the path after the process writing the file was killed, and whether the
// journal still belongs to the file then.
struct JournaledFileReplacedCase {
  const char* name;
  bool killedInsideAWrite;  ///< between the mark of the second write and its bytes
  void (*replace)(const std::string& file, const std::string& bytes);
  const char* foreign;  ///< why the journal is set aside; nullptr when it is rolled back
};

constexpr const char* kJournaledFileTestChanged = "the file was changed after the journal's last write";
constexpr const char* kJournaledFileTestOther = "the file was moved, copied or replaced after the journal was written";

void journaledFileTestLeftAlone(const std::string&, const std::string&) {}

void journaledFileTestCopiedOver(const std::string& file, const std::string&) {
  test::copyOverInPlace(file, std::string(700, 'n'));
}

void journaledFileTestCopiedOverWithTheSameSize(const std::string& file, const std::string& bytes) {
  test::copyOverInPlace(file, std::string(bytes.size(), 'n'));
}

void journaledFileTestRenamedOver(const std::string& file, const std::string& bytes) {
  journaledFileTestWrite(file + ".new", bytes);
  std::filesystem::rename(file + ".new", file);
}

void journaledFileTestChangedAfterwards(const std::string& file, const std::string&) {
  const int handle = ::open(file.c_str(), O_WRONLY);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(::pwrite(handle, "X", 1, 0), 1);
  ::close(handle);
}

class JournaledFileReplaced : public JournaledFileTest, public testing::WithParamInterface<JournaledFileReplacedCase> {
protected:
  /// Writes twice and is killed after the second write or inside it; then the file meets the
  /// case's replacement. Answers the journal's bytes.
  std::string killAndReplace() {
    const bool inside = GetParam().killedInsideAWrite;
    EXPECT_EQ(test::runInChildProcess([&] {
                JournaledFile opened(file(), O_RDWR);
                opened.write(100, 10, "AAAAAAAAAA");
                // Its record, the mark, then the bytes: killed before the bytes.
                JournaledFile::killBeforeWrite(inside ? 3 : 0);
                opened.write(500, 10, "BBBBBBBBBB");
                ::raise(SIGKILL);
                return 0;
              }),
              128 + SIGKILL);
    std::string killed = original_;
    killed.replace(100, 10, "AAAAAAAAAA");
    if (!inside) killed.replace(500, 10, "BBBBBBBBBB");
    EXPECT_EQ(journaledFileTestRead(file()), killed);
    const std::string journalBytes = journaledFileTestRead(journal());
    GetParam().replace(file(), killed);
    return journalBytes;
  }

  /// The log's lines when the journal was set aside: a warning.
  std::vector<std::string> setAside() const {
    return {std::string("[JournaledFile] [warning]: Did not restore ") + file() + " from " + journal() + ": " +
            GetParam().foreign + "; kept the journal as " + journal() + ".stale"};
  }
};

TEST_P(JournaledFileReplaced, RollsBackOnlyOntoTheFileItWasWrittenFor) {
  const std::string journalBytes = killAndReplace();
  const std::string replaced = journaledFileTestRead(file());
  test::LogCapture log;
  JournaledFile::rollBack(file());
  EXPECT_FALSE(std::filesystem::exists(journal()));
  if (GetParam().foreign == nullptr) {
    EXPECT_EQ(journaledFileTestRead(file()), original_);
    EXPECT_FALSE(std::filesystem::exists(journal() + ".stale"));
    return;
  }
  EXPECT_EQ(journaledFileTestRead(file()), replaced);
  EXPECT_EQ(journaledFileTestRead(journal() + ".stale"), journalBytes) << "never removed";
  EXPECT_EQ(log.lines(), setAside());
}

TEST_P(JournaledFileReplaced, AReadOnlyOpeningReadsTheCheckpointOnlyOfItsOwnFile) {
  killAndReplace();
  const std::string replaced = journaledFileTestRead(file());
  test::LogCapture log;
  const JournaledFile reading(file(), O_RDONLY);
  const std::string expected = GetParam().foreign == nullptr ? original_ : replaced;
  ASSERT_EQ(reading.getSize(), expected.size());
  std::string seen(expected.size(), 'x');
  reading.read(0, seen.size(), seen.data());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(journaledFileTestRead(file()), replaced) << "read only";
  EXPECT_EQ(std::filesystem::exists(journal()), GetParam().foreign == nullptr);
  if (GetParam().foreign != nullptr) {
    EXPECT_EQ(log.lines(), setAside());
    EXPECT_TRUE(std::filesystem::exists(journal() + ".stale"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, JournaledFileReplaced,
    testing::Values(
        JournaledFileReplacedCase{"LeftAlone", false, &journaledFileTestLeftAlone, nullptr},
        JournaledFileReplacedCase{"LeftAloneKilledInsideAWrite", true, &journaledFileTestLeftAlone, nullptr},
        JournaledFileReplacedCase{"CopiedOver", false, &journaledFileTestCopiedOver, kJournaledFileTestChanged},
        JournaledFileReplacedCase{"CopiedOverKilledInsideAWrite", true, &journaledFileTestCopiedOver,
                                  kJournaledFileTestChanged},
        JournaledFileReplacedCase{"CopiedOverWithTheSameSize", false, &journaledFileTestCopiedOverWithTheSameSize,
                                  kJournaledFileTestChanged},
        JournaledFileReplacedCase{"CopiedOverWithTheSameSizeKilledInsideAWrite", true,
                                  &journaledFileTestCopiedOverWithTheSameSize, kJournaledFileTestChanged},
        JournaledFileReplacedCase{"RenamedOver", false, &journaledFileTestRenamedOver, kJournaledFileTestOther},
        JournaledFileReplacedCase{"RenamedOverKilledInsideAWrite", true, &journaledFileTestRenamedOver,
                                  kJournaledFileTestOther},
        JournaledFileReplacedCase{"ChangedAfterwards", false, &journaledFileTestChangedAfterwards,
                                  kJournaledFileTestChanged}),
    [](const auto& info) { return std::string(info.param.name); });

// A new project is written far past the checkpoint's end, then back into the holes below the
// file's end (the ion images after the spectra), and over its own fresh bytes: killed at any of
// those writes, or inside one, the file still rolls back as its own.
TEST_F(JournaledFileTest, WritesIntoHolesPastTheCheckpointRollBackWhereverTheyStop) {
  for (std::uint64_t killAt = 1; killAt <= 16; ++killAt) {
    const std::string fresh(4096 * 2 + 7, 'h');
    const int status = test::runInChildProcess([&] {
      JournaledFile opened(file(), O_RDWR);
      JournaledFile::killBeforeWrite(killAt);
      opened.write(50000, 10, "AAAAAAAAAA");  // far past the end: the rest is a hole
      opened.write(2000, 10, "BBBBBBBBBB");   // into the hole, below the file's end
      opened.write(2004, 10, "CCCCCCCCCC");   // over bytes written before, and into the hole
      opened.write(9000, fresh.size(), fresh.data());
      opened.write(100, 3, "DDD");  // below the checkpoint's end: saved first
      return 0;
    });
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
    expectRolledBackAsItsOwn(killAt);
  }
}

// A journal without the file's identity (an older format, or not ours) cannot show that it
// belongs to the file.
// The pieces of one dataset write as a group: into holes past the checkpoint, below its end
// (saved first), back over the group's first bytes, and across a cut. Killed before any of
// its writes, the file rolls back as its own; the group costs one pair of marks, not one a piece.
void journaledFileTestGroup(JournaledFile& opened) {
  opened.beginGroup();
  opened.write(50000, 10, "AAAAAAAAAA");  // far past the end: the rest is a hole
  opened.write(2000, 10, "BBBBBBBBBB");   // into the hole, below the file's end
  opened.write(60000, 4, "EEEE");         // the file grows past the first mark's bounds
  opened.write(100, 3, "DDD");            // below the checkpoint's end: saved first
  opened.write(50004, 2, "CC");           // over the group's first bytes: a new pair of marks
  opened.write(3000, 5, "FFFFF");
  opened.truncate(55000);                 // a cut between marks of its own
  opened.write(4000, 3, "GGG");
  opened.endGroup();
  opened.write(5000, 3, "HHH");
}

TEST_F(JournaledFileTest, AGroupOfWritesRollsBackWhereverItStops) {
  ASSERT_EQ(test::runInChildProcess([&] {
              JournaledFile opened(file(), O_RDWR);
              JournaledFile::killBeforeWrite(0);
              journaledFileTestGroup(opened);
              return static_cast<int>(JournaledFile::getWriteCount());
            }),
            // The journal's header and one record; seven pieces under three pairs of marks and
            // a mark of the growth; the cut with its pair; the write after the group with its pair.
            2 + 7 + 2 * 3 + 1 + 3 + 3);
  std::filesystem::remove(journal());
  journaledFileTestWrite(file(), original_);
  expectEachKillRollsBack(23, journaledFileTestGroup);
}

// A flush's pieces as a gathering group: over each other, below the checkpoint's end and across
// it, and one far past it.
void journaledFileTestGathered(JournaledFile& opened) {
  opened.beginGroup(true);
  opened.write(100, 4, "AAAA");
  opened.write(102, 4, "BBBB");  // over the end of the first piece
  opened.write(300, 3, "CCC");
  opened.write(990, 20, "DDDDDDDDDDDDDDDDDDDD");  // across the old end
  opened.write(99, 2, "EE");  // over the start of the first piece
  opened.write(10000, 3, "FFF");  // more than a page past the others
  opened.endGroup();
}

// Nothing reaches the file or the journal before the group's end, yet reads see every piece;
// then the old bytes of the pieces go in one write and the pieces in two runs.
TEST_F(JournaledFileTest, AGatheringGroupWritesItsPiecesAtItsEndInRuns) {
  const std::string journalName = journal();
  std::string expected = original_;
  expected.replace(100, 4, "AAAA");
  expected.replace(102, 4, "BBBB");
  expected.replace(300, 3, "CCC");
  expected.resize(990);
  expected += std::string(20, 'D');
  expected.replace(99, 2, "EE");
  expected.resize(10000, '\0');
  expected += "FFF";
  ASSERT_EQ(test::runInChildProcess([&] {
              JournaledFile opened(file(), O_RDWR);
              JournaledFile::killBeforeWrite(0);
              opened.beginGroup(true);
              opened.write(100, 4, "AAAA");
              opened.write(102, 4, "BBBB");
              opened.write(300, 3, "CCC");
              opened.write(990, 20, "DDDDDDDDDDDDDDDDDDDD");
              opened.write(99, 2, "EE");
              opened.write(10000, 3, "FFF");
              std::string seen(opened.getSize(), 'x');
              opened.read(0, seen.size(), seen.data());
              const bool held = JournaledFile::getWriteCount() == 0 && journaledFileTestRead(file()) == original_;
              opened.endGroup();
              // The journal's header and one write of the records; a mark, the first run, a mark of the
              // growth, the second run; the closing mark.
              const bool counted = JournaledFile::getWriteCount() == 7;
              // A record of each piece below the old end: [99, 101), [101, 102), [102, 106),
              // [300, 303), [990, 1000).
              const bool journaled = std::filesystem::file_size(journalName) == kJournaledFileTestHeader + 5 * 20 + 20;
              return (seen == expected ? 1 : 0) + (held ? 2 : 0) + (counted ? 4 : 0) + (journaled ? 8 : 0);
            }),
            1 + 2 + 4 + 8);
  EXPECT_EQ(journaledFileTestRead(file()), expected);
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);
}

TEST_F(JournaledFileTest, AGatheringGroupRollsBackWhereverItStops) {
  expectEachKillRollsBack(8, journaledFileTestGathered);
}

// A run the file cannot take (it may not grow past 5,000 bytes) fails the group's end; what it
// held stays readable and goes out with the next write once the file may grow.
TEST_F(JournaledFileTest, AGatheringGroupThatFailsToWriteKeepsItsPiecesForTheNextTry) {
  std::string expected = original_;
  expected.replace(100, 4, "AAAA");
  expected.resize(6000, '\0');
  expected += "FFF";
  ASSERT_EQ(test::runInChildProcess([&] {
              ::signal(SIGXFSZ, SIG_IGN);
              rlimit limit{};
              ::getrlimit(RLIMIT_FSIZE, &limit);
              const rlimit unlimited = limit;
              limit.rlim_cur = 5000;
              ::setrlimit(RLIMIT_FSIZE, &limit);
              JournaledFile opened(file(), O_RDWR);
              opened.beginGroup(true);
              opened.write(100, 4, "AAAA");
              opened.write(6000, 3, "FFF");
              bool failed = false;
              try {
                opened.endGroup();
              } catch (const std::runtime_error&) {
                failed = true;
              }
              std::string seen(opened.getSize(), 'x');
              opened.read(0, seen.size(), seen.data());
              ::setrlimit(RLIMIT_FSIZE, &unlimited);
              opened.checkpoint();
              return (failed ? 1 : 0) + (seen == expected ? 2 : 0);
            }),
            1 + 2);
  EXPECT_EQ(journaledFileTestRead(file()), expected);
}

// Killed inside a group, a file copied over afterwards (same size, other bytes) is not taken
// for the journal's own: the group's first bytes are neither old nor new.
TEST_F(JournaledFileTest, AFileCopiedOverAfterAKillInsideAGroupIsNotRestored) {
  ASSERT_EQ(test::runInChildProcess([&] {
              JournaledFile opened(file(), O_RDWR);
              opened.beginGroup();
              opened.write(100, 10, "AAAAAAAAAA");
              opened.write(500, 10, "BBBBBBBBBB");
              ::raise(SIGKILL);
              return 0;
            }),
            128 + SIGKILL);
  test::copyOverInPlace(file(), std::string(original_.size(), 'n'));
  const std::string left = journaledFileTestRead(journal());
  test::LogCapture log;
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), std::string(original_.size(), 'n'));
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(journaledFileTestRead(journal() + ".stale"), left);
  EXPECT_THAT(log.lines(), testing::Contains(testing::HasSubstr("Did not restore")));
}

// Blocks allocated ahead of the writes past the end: the file keeps its size and bytes, and a
// kill anywhere around the allocation still rolls back as the file's own.
TEST_F(JournaledFileTest, AReservedRangeKeepsTheFileAsItIsAndRollsBack) {
  {
    JournaledFile opened(file(), O_RDWR);
    opened.reserve(512, std::uint64_t{1} << 20);
    EXPECT_EQ(opened.getSize(), original_.size());
    std::string seen(original_.size(), 'x');
    opened.read(0, seen.size(), seen.data());
    EXPECT_EQ(seen, original_);
  }
  struct stat status {};
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), original_.size());
  std::filesystem::remove(journal());
  // The journal's header, the allocation between its two marks, a write with its two marks.
  for (std::uint64_t killAt = 1; killAt <= 8; ++killAt) {
    const int status = test::runInChildProcess([&] {
      JournaledFile opened(file(), O_RDWR);
      JournaledFile::killBeforeWrite(killAt);
      opened.reserve(4096, std::uint64_t{1} << 20);
      opened.write(8192, 4, "ABCD");
      ::raise(SIGKILL);
      return 0;
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    expectRolledBackAsItsOwn(killAt);
  }
}

// Large writes go to disk behind the writer and their pages leave the cache: what the file holds
// is still every write, the latest over the earlier, and a kill at any of them, overwrites of
// checkpointed bytes among them, still rolls back as the file's own.
TEST_F(JournaledFileTest, LargeWritesKeepTheirBytesAndRollBackWhereverTheyStop) {
  constexpr std::uint64_t kLarge = (std::uint64_t{3} << 19) + 5;  // 1.5 MiB and an odd tail
  const auto pattern = [](char first, std::uint64_t size) {
    std::string bytes(size, first);
    for (std::uint64_t i = 0; i < size; i += 4093) bytes[i] = static_cast<char>(first + 1);
    return bytes;
  };
  original_ = pattern('a', 3 * kLarge);
  journaledFileTestWrite(file(), original_);
  const auto writeAll = [&](JournaledFile& opened) {
    opened.write(0, kLarge, pattern('A', kLarge).data());          // over checkpointed bytes
    opened.write(kLarge + 100, kLarge, pattern('E', kLarge).data());
    const std::string appended = "IMQ";
    for (std::uint64_t i = 0; i < appended.size(); ++i) {
      opened.write((3 + i) * kLarge, kLarge, pattern(appended[i], kLarge).data());
    }
    opened.write(10, 20, "over a dropped range");
  };
  {
    JournaledFile opened(file(), O_RDWR);
    writeAll(opened);
    opened.checkpoint();
  }
  std::string expected = original_;
  expected.replace(0, kLarge, pattern('A', kLarge));
  expected.replace(kLarge + 100, kLarge, pattern('E', kLarge));
  expected += pattern('I', kLarge) + pattern('M', kLarge) + pattern('Q', kLarge);
  expected.replace(10, 20, "over a dropped range");
  const std::string written = journaledFileTestRead(file());
  ASSERT_EQ(written.size(), expected.size());
  const auto differ = std::mismatch(written.begin(), written.end(), expected.begin());
  EXPECT_TRUE(differ.first == written.end()) << "first difference at byte " << differ.first - written.begin();

  journaledFileTestWrite(file(), original_);
  std::filesystem::remove(journal());
  expectEachKillRollsBack(16, writeAll);
}

TEST_F(JournaledFileTest, AJournalOfAnUnknownFormatIsSetAside) {
  const std::string unknown = std::string("TVLUNDO1") + std::string(12, '\0');
  journaledFileTestWrite(journal(), unknown);
  test::LogCapture log;
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(journaledFileTestRead(journal() + ".stale"), unknown);
  EXPECT_THAT(log.messages("JournaledFile"),
              ElementsAre("Did not restore " + file() + " from " + journal() +
                          ": it is not a journal this program can read; kept the journal as " + journal() + ".stale"));
}

// A journal whose file is gone restores nothing here, but may hold the last saved state of the
// file moved elsewhere: it is set aside beside one set aside earlier, which stays as it was.
TEST_F(JournaledFileTest, AJournalWhoseFileIsGoneIsSetAsideBesideAnEarlierOne) {
  journaledFileTestWrite(journal() + ".stale", "older");
  changeAndDie([](JournaledFile& opened) { opened.write(0, 4, "HEAD"); });
  const std::string left = journaledFileTestRead(journal());
  std::filesystem::remove(file());
  test::LogCapture log;
  JournaledFile::rollBack(file());
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(journaledFileTestRead(journal() + ".stale"), "older") << "not ours to judge";
  EXPECT_EQ(journaledFileTestRead(journal() + ".stale.2"), left);
  EXPECT_THAT(log.messages("JournaledFile"),
              ElementsAre("Did not restore " + file() + " from " + journal() +
                          ": its file no longer exists; kept the journal as " + journal() + ".stale.2"));
  const auto setAside = JournaledFile::takeSetAside(file());
  ASSERT_TRUE(setAside.has_value());
  EXPECT_EQ(setAside->reason, "its file no longer exists");
  EXPECT_EQ(setAside->keptAs, journal() + ".stale.2");
  EXPECT_FALSE(JournaledFile::takeSetAside(file()).has_value()) << "told once";
}

// The first change meets a disk that takes no byte: it fails, and no journal is left beside
// the unchanged file.
TEST_F(JournaledFileTest, AFirstWriteThatFindsNoRoomLeavesNoJournal) {
  ASSERT_EQ(test::runInChildProcess([&] {
              ::signal(SIGXFSZ, SIG_IGN);
              rlimit limit{};
              ::getrlimit(RLIMIT_FSIZE, &limit);
              limit.rlim_cur = 0;
              ::setrlimit(RLIMIT_FSIZE, &limit);
              JournaledFile opened(file(), O_RDWR);
              try {
                opened.write(100, 4, "AAAA");
              } catch (const std::runtime_error&) {
                return std::filesystem::exists(journal()) ? 2 : 1;
              }
              return 0;
            }),
            1);
  EXPECT_EQ(journaledFileTestRead(file()), original_);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
