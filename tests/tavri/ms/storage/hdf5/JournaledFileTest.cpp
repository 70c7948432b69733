#include <fcntl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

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
// appended past the checkpoint's end: a header of 20 bytes, then a record of 20 bytes and the
// old bytes.
TEST_F(JournaledFileTest, SavesEachOldByteOnceAndNothingOfWhatIsAppended) {
  const std::string journalName = journal();
  changeAndDie([&](JournaledFile& opened) {
    opened.write(1000, 5000, std::string(5000, 'n').data());
    EXPECT_EQ(std::filesystem::file_size(journalName), 20u);
    opened.write(200, 100, std::string(100, 'a').data());
    opened.write(250, 50, std::string(50, 'b').data());
    EXPECT_EQ(std::filesystem::file_size(journalName), 20u + 20u + 100u);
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
    EXPECT_EQ(std::filesystem::file_size(journalName), 20u) << "the header alone";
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
  changeAndDie([](JournaledFile& opened) {
    opened.write(100, 10, "AAAAAAAAAA");
    opened.write(500, 10, "BBBBBBBBBB");
  });
  // As the kill left it: the second record reached the journal in part, its write never ran.
  std::string torn = journaledFileTestRead(journal());
  ASSERT_EQ(torn.size(), 20u + 2 * (20u + 10u));
  torn.resize(20 + 30 + GetParam().keptOfLastRecord);
  if (GetParam().flipLastByte) torn.back() = static_cast<char>(torn.back() ^ 1);
  journaledFileTestWrite(journal(), torn);
  std::string firstDone = original_;
  firstDone.replace(100, 10, "AAAAAAAAAA");
  journaledFileTestWrite(file(), firstDone);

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

TEST_F(JournaledFileTest, ATornJournalHeaderMeansNothingWasChanged) {
  journaledFileTestWrite(journal(), "TVLUND");
  JournaledFile::rollBack(file());
  EXPECT_EQ(journaledFileTestRead(file()), original_);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
