/*
 * Opens project files through StorageOpenAndMigrationAssistant::open and checks the boxes it
 * shows, the storage it returns and the state of the file afterwards. Each test writes a file into
 * a temporary directory, chooses the kind of drive it seems to lie on where that matters, queues
 * the answers and then calls open. The answers have to be queued first, because the boxes are
 * answered while open is running. The arguments after the path convert without asking, suppress
 * the network warning and, optionally, give a function to call once the project is open.
 */
#include "Storage/StorageOpenAndMigrationAssistant.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/platform/DriveTypeProbe.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/ms/storage/hdf5/SchemaUpgrade.h"
#include "tavri/utils/DriveType.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/InterruptedSave.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;
using tavri::ms::storage::hdf5::Hdf5Path;
using tavri::utils::DriveType;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using Assistant = StorageOpenAndMigrationAssistant;
using Boxes = std::vector<std::pair<QString, QString>>;

// Box texts are compared as a whole, so a change of wording in the assistant has to be repeated
// here letter for letter.
const QString kAssistantTestQuestion =
    "This file was created with an older version of Tavri Lab and needs to be converted. Attention, if you convert "
    "the file, you will not be able to open it in older versions of Tavri Lab anymore. Convert to the new format?";
const QString kAssistantTestNetwork =
    "Opening files from network or removable drives is not recommended and can cause damage to the file.";
const QString kAssistantTestWriteProtected =
    "This file is write-protected, cannot work with write-protected files. Please, unset read-only mode for the file "
    "or move move it to a non-read-only media.";
// Only the end of this notice is compared; what comes before it is left open.
const QString kAssistantTestNoticeEnd = "Results which may potentially be affected are highlighted in the software.";

std::string assistantTestBytes(const std::string& fileName) {
  // Reads in binary mode so that files compare byte for byte. A file that does not exist gives an
  // empty string, which lets the Missing case run through the same comparison.
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StorageOpenAndMigrationAssistantTest : public testing::Test {
public:
  // The probe is set for the whole process and would reach into later tests, so each test ends by
  // replacing it with an empty function.
  void TearDown() override { DriveTypeProbe::setProbe({}); }

  // The file builders are public because the functions in the refusal cases call them from outside
  // the class.
  std::string current(const std::string& name) {
    const std::string file = dir_.file(name);
    // The storage is flushed and let go within one statement, so that the file is not still held
    // when its path is handed out. A storage kept here would make the assistant refuse the file as
    // opened elsewhere.
    tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}})->flush();
    return file;
  }
  std::string legacy(const std::string& name, std::uint64_t version) {
    return tavri::test::LegacyProject(dir_.file(name))
        .version(version)
        .normalization("rms", "Root Mean Square", {1, 2, 3, 4, 5, 6})
        .write();
  }

protected:
  void onDrive(DriveType type) {
    // The path is ignored: whatever file is asked about lies on this kind of drive, wherever the
    // temporary directory really is.
    DriveTypeProbe::setProbe([type](const std::string&) { return type; });
  }
  static std::string count(const std::shared_ptr<tavri::ms::IStorage>& storage) {
    // The count is kept as text in the project's own meta information, so it travels with the
    // file.
    return storage->getGlobalMetaInformation().getValue("NetworkOpenedCount");
  }
  Boxes boxes() const {
    Boxes seen;
    // The boxes with buttons of their own are run as dialogs.
    for (const auto& box : prompts_.asked()) seen.emplace_back(box.title, box.text);
    return seen;
  }

  tavri::test::TempDir dir_;
  tavri::test::ScriptedPrompts prompts_;
};

// Files the assistant refuses with one box, leaving them as they were.
struct RefusalCase {
  const char* name;
  // Makes the file and returns its path. It is handed the fixture because the instances are set up
  // before a test object exists.
  std::function<std::string(StorageOpenAndMigrationAssistantTest&, tavri::test::TempDir&)> make;
  QString text;  // "%1": the path
};

class StorageOpenAndMigrationAssistantRefusal : public StorageOpenAndMigrationAssistantTest,
                                                public testing::WithParamInterface<RefusalCase> {};

TEST_P(StorageOpenAndMigrationAssistantRefusal, ShowsItsBoxAndLeavesTheFileAsItWas) {
  const std::string file = GetParam().make(*this, dir_);
  std::optional<HDF5File> holder;
  // Only this case needs a second opening that lasts through the whole test, and it is picked by
  // name: renaming the case means changing this line too.
  if (std::string(GetParam().name) == "HeldOpen") holder.emplace(file, false);
  // Read after the holder has opened the file, so that a change made by that opening is not
  // counted against the assistant.
  const std::string before = assistantTestBytes(file);
  // A refused read-only file is not even opened: another opening finds no lock.
  bool lockFree = false;
  // This function runs while the box is showing, which is the moment at which the assistant must
  // not be holding the file.
  prompts_.answer(QMessageBox::Ok, [&] {
    // Here the test itself holds the lock, so probing would say nothing about the assistant.
    if (holder) return;
    try {
      // The probe lives for this statement only and gives the file up again at once. A missing
      // file is not probed and counts as free.
      if (std::filesystem::exists(file)) HDF5File probe(file, HDF5File::Access::ReadOnly);
      lockFree = true;
    } catch (const tavri::ms::storage::hdf5::FileLockedException&) {
    } catch (const std::exception&) {
      lockFree = true;  // not an HDF5 file, but not held either
    }
  });

  int opened = 0;
  EXPECT_EQ(Assistant::open(QString::fromStdString(file), false, false, [&opened] { ++opened; }), nullptr);

  // The caller's open project stays: a refused file never counts as opened.
  EXPECT_EQ(opened, 0);
  // The path is put in at each %1, so a text may name the project, its journal and the renamed
  // journal. Qt leaves a text without %1 as it is and merely logs a warning.
  EXPECT_THAT(boxes(), ElementsAre(std::make_pair(QString("Warning"),
                                                  QString(GetParam().text).arg(QString::fromStdString(file)))));
  // Holds for the damaged projects too: a journal may be renamed, but the project's bytes stay as
  // they were.
  EXPECT_EQ(assistantTestBytes(file), before);
  if (!holder) {
    EXPECT_TRUE(lockFree);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , StorageOpenAndMigrationAssistantRefusal,
    testing::Values(
        RefusalCase{"NewerVersion",
                    [](StorageOpenAndMigrationAssistantTest& test, tavri::test::TempDir&) {
                      // Conversion ends at version 32, as the conversion test checks, so 33 is the
                      // first version that is too new. The file is built as version 31 and then
                      // given the higher number.
                      const std::string file = test.legacy("v33.tvl", 31);
                      HDF5File handle(file, false);
                      tavri::ms::storage::hdf5::writeSchemaVersion(handle, 33);
                      return file;
                    },
                    "This file has an unsupported format version and cannot be converted to a suitable format."},
        RefusalCase{"TextFile",
                    [](StorageOpenAndMigrationAssistantTest&, tavri::test::TempDir& dir) {
                      // The stream is a temporary and closes at the end of the statement, so the
                      // text is on disk before the file is opened.
                      std::ofstream(dir.file("text.tvl")) << "no project\n";
                      return dir.file("text.tvl");
                    },
                    "This file is not HDF5 file."},
        RefusalCase{"NoVersion",
                    [](StorageOpenAndMigrationAssistantTest&, tavri::test::TempDir& dir) {
                      // This one is a valid HDF5 file that lacks the version, so it has to get a
                      // different text from the plain text file.
                      return tavri::test::LegacyProject(dir.file("nov.tvl")).version(31).withoutVersion().write();
                    },
                    "This file is not a Tavri Lab file."},
        RefusalCase{"Missing",
                    [](StorageOpenAndMigrationAssistantTest&, tavri::test::TempDir& dir) {
                      return dir.file("missing.tvl");
                    },
                    "File %1 not found."},
        RefusalCase{"HeldOpen",
                    [](StorageOpenAndMigrationAssistantTest& test, tavri::test::TempDir&) {
                      return test.current("held.tvl");
                    },
                    "The file is opened in another instance and cannot be opened twice."},
        RefusalCase{"DamagedWithAJournalNotItsOwn",
                    [](StorageOpenAndMigrationAssistantTest& test, tavri::test::TempDir&) {
                      // Cut short, and beside it a journal of a format no version wrote.
                      const std::string file = test.current("cut.tvl");
                      // Half the file is gone, so the project cannot be read without a journal
                      // that fits it.
                      std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
                      // Writing a std::string puts out its full length, zero bytes included, so
                      // the journal is 8 + 300 = 308 bytes long.
                      std::ofstream(file + ".journal", std::ios::binary) << "TVLUNDO9" << std::string(300, '\0');
                      return file;
                    },
                    "The project %1 was not restored to its last saved state after the program writing it stopped: "
                    "it is not a journal this program can read. Its journal was kept as %1.journal.stale. The "
                    "project cannot be opened as it is."},
        RefusalCase{"InterruptedSaveWithoutItsJournal",
                    [](StorageOpenAndMigrationAssistantTest& test, tavri::test::TempDir&) {
                      // Killed halfway through saving new regions, then taken away without
                      // its journal.
                      const std::string file = test.current("killed.tvl");
                      // ASSERT_EQ works only in functions that return nothing. This one returns
                      // the path, so a wrong result is reported and the case still runs on.
                      EXPECT_EQ(tavri::test::addRegionsAndKill(file, 0, 10, 10, 30), 29u);
                      // The journal is what could undo the half-finished save. Without it the file
                      // must be refused, not opened in its mixed state.
                      std::filesystem::remove(file + ".journal");
                      return file;
                    },
                    "The project %1 cannot be opened: a save of it was interrupted when the program writing it "
                    "stopped, and its journal %1.journal, which restores it to its last saved state, is missing. "
                    "Put the journal back beside the project file, or open an earlier copy of the project."},
        RefusalCase{"ReadOnly",
                    [](StorageOpenAndMigrationAssistantTest& test, tavri::test::TempDir&) {
                      const std::string file = test.current("ro.tvl");
                      // Takes the write permission away from everyone. This comes last, since the
                      // project has to be written first.
                      std::filesystem::permissions(file, std::filesystem::perms(0444));
                      return file;
                    },
                    kAssistantTestWriteProtected}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Version 31 on a fixed drive: the question, then the conversion.
struct ConversionCase {
  const char* name;
  bool autoConvert;
  QMessageBox::StandardButton answer;
  bool asked;
  bool opened;
};

class StorageOpenAndMigrationAssistantConversion : public StorageOpenAndMigrationAssistantTest,
                                                   public testing::WithParamInterface<ConversionCase> {};

TEST_P(StorageOpenAndMigrationAssistantConversion, AsksThenConvertsAndOpens) {
  // A fixed drive keeps the network warning out, so the question is the only box that can appear.
  onDrive(DriveType::Fixed);
  const std::string file = legacy("v31.tvl", 31);
  const std::string before = assistantTestBytes(file);
  if (GetParam().asked) prompts_.answer(GetParam().answer);

  int opened = 0;
  auto storage = Assistant::open(QString::fromStdString(file), GetParam().autoConvert, false, [&opened] { ++opened; });

  EXPECT_EQ(storage != nullptr, GetParam().opened);
  // Once, for the converted file's opening: the attempt that converts it opens nothing.
  EXPECT_EQ(opened, GetParam().opened ? 1 : 0);
  if (GetParam().asked) {
    EXPECT_THAT(boxes(), ElementsAre(std::make_pair(QString("Question"), kAssistantTestQuestion)));
  } else {
    EXPECT_THAT(boxes(), IsEmpty());
  }
  // The storage has to let go of the file before it is read below; opening it a second time would
  // otherwise meet the lock.
  storage.reset();
  if (GetParam().opened) {
    // A conversion raises version 31 to 32. If the user says no, the file must be the same byte
    // for byte.
    EXPECT_EQ(tavri::ms::storage::hdf5::readSchemaVersion(HDF5File(file, HDF5File::Access::ReadOnly)), 32u);
  } else {
    EXPECT_EQ(assistantTestBytes(file), before);
  }
  // Neither a finished conversion nor a declined one may leave this working file behind.
  EXPECT_FALSE(std::filesystem::exists(file + ".converting"));
}

INSTANTIATE_TEST_SUITE_P(, StorageOpenAndMigrationAssistantConversion,
                         testing::Values(ConversionCase{"No", false, QMessageBox::No, true, false},
                                         ConversionCase{"Yes", false, QMessageBox::Yes, true, true},
                                         ConversionCase{"AutoConvert", true, QMessageBox::No, false, true}),
                         [](const testing::TestParamInfo<ConversionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(StorageOpenAndMigrationAssistantTest, AConversionThatNewlyMarksTheProjectShowsTheNotice) {
  onDrive(DriveType::Fixed);
  const std::string fresh = legacy("fresh.tvl", 19);
  const std::string marked = legacy("marked.tvl", 19);
  // The second file already carries the mark that its conversion would set. The handle is a
  // temporary, so the file is closed again before the assistant opens it.
  HDF5File(marked, false).setTag(Hdf5Path(), "affected by bug", "TVL-1");

  // One answer is queued, for the first file alone.
  prompts_.answerDialog<QMessageBox>([](QMessageBox& notice) { notice.button(QMessageBox::Ok)->click(); });
  EXPECT_NE(Assistant::open(QString::fromStdString(fresh), true, false), nullptr);
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].title, "Information");
  EXPECT_TRUE(prompts_.asked()[0].text.endsWith(kAssistantTestNoticeEnd + "</p>"));

  // The list of shown boxes goes on growing over both openings, so a size that is still 1 means
  // the second conversion showed none.
  EXPECT_NE(Assistant::open(QString::fromStdString(marked), true, false), nullptr);
  EXPECT_EQ(prompts_.asked().size(), 1u);
}

// The network warning: its answers, and the count in the project.
struct NetworkCase {
  const char* name;
  DriveType drive;
  bool suppress;
  QString answer;  // "" presses Enter
  bool warned;
  bool opened;
};

class StorageOpenAndMigrationAssistantNetwork : public StorageOpenAndMigrationAssistantTest,
                                                public testing::WithParamInterface<NetworkCase> {};

TEST_P(StorageOpenAndMigrationAssistantNetwork, WarnsAndCountsTheOpening) {
  const std::string file = current("net.tvl");
  const std::string before = assistantTestBytes(file);
  onDrive(GetParam().drive);
  if (GetParam().warned && GetParam().answer.isEmpty()) {
    // Enter presses whatever button is the default. The case expects the project to stay closed,
    // so the default must not be the one that opens it.
    prompts_.answerDialog<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
  } else if (GetParam().warned) {
    prompts_.answerButton(GetParam().answer);
  }

  auto storage = Assistant::open(QString::fromStdString(file), false, GetParam().suppress);

  if (GetParam().warned) {
    // The warning is checked before the result, because it has to appear whether or not the user
    // goes on.
    EXPECT_THAT(boxes(), ElementsAre(std::make_pair(QString("Warning"), kAssistantTestNetwork)));
  } else {
    EXPECT_THAT(boxes(), IsEmpty());
  }
  ASSERT_EQ(storage != nullptr, GetParam().opened);
  if (!storage) {
    // A declined opening must not be counted either, since the count would change the file.
    EXPECT_EQ(assistantTestBytes(file), before);
    return;
  }
  // Suppressing the warning does not suppress the count: the Suppressed case gets its "1" too.
  EXPECT_EQ(count(storage), "1");
  // The first storage is released before the same file is opened again. The second opening
  // suppresses the warning, as no answer is left for another box, and the count goes from 1 to 2.
  storage.reset();
  storage = Assistant::open(QString::fromStdString(file), false, true);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(count(storage), "2");
}

INSTANTIATE_TEST_SUITE_P(
    , StorageOpenAndMigrationAssistantNetwork,
    testing::Values(NetworkCase{"Cancel", DriveType::Network, false, "Cancel", true, false},
                    NetworkCase{"Enter", DriveType::Removable, false, "", true, false},
                    NetworkCase{"OpenAnyway", DriveType::Network, false, "Open anyway", true, true},
                    NetworkCase{"Suppressed", DriveType::Removable, true, "Cancel", false, true}),
    [](const testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });

TEST_F(StorageOpenAndMigrationAssistantTest, AConvertedFileFromTheNetworkIsWarnedAboutAndCountedOnce) {
  // Converting takes two attempts at opening, one that converts and one that opens the result. The
  // warning and the count belong to the opening as a whole, so a single answer must be enough and
  // the count must be 1.
  const std::string file = legacy("netv31.tvl", 31);
  onDrive(DriveType::Network);
  prompts_.answerButton("Open anyway");

  // The conversion is automatic, so no question joins the warning.
  auto storage = Assistant::open(QString::fromStdString(file), true, false);

  ASSERT_NE(storage, nullptr);
  EXPECT_THAT(boxes(), ElementsAre(std::make_pair(QString("Warning"), kAssistantTestNetwork)));
  EXPECT_EQ(count(storage), "1");
}

TEST_F(StorageOpenAndMigrationAssistantTest, OtherDrivesNeitherWarnNorCountButTellTheEarlierCount) {
  const std::string file = current("fixed.tvl");
  {
    // The block closes the storage at its end; the assistant could not open the file while this
    // one held it.
    auto storage = tavri::ms::storage::hdf5::HDF5Storage::open(file);
    tavri::ms::MetaInformation global;
    global.setValue("NetworkOpenedCount", "4");
    storage->setGlobalMetaInformation(global);
  }
  // The same file is used for each drive, so if one of these openings were counted, it would show
  // as "5" here or in a later round.
  for (DriveType drive : {DriveType::Fixed, DriveType::RamDisk, DriveType::Optic, DriveType::Unknown}) {
    onDrive(drive);
    // A new capture for each drive makes sure the message comes from this opening and not from the
    // round before.
    tavri::test::LogCapture log;
    auto storage = Assistant::open(QString::fromStdString(file), false, false);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(count(storage), "4");
    EXPECT_THAT(log.messages("StorageOpenAndMigrationAssistant"),
                Contains("File was opened from network or removable drive 4 times"));
  }
  EXPECT_THAT(boxes(), IsEmpty());
}

// A new project lacks the predefined attributes: its first opening updates it once, under the
// dialog, and the next one finds nothing to do. The caller hears of the opened file once either
// way, before the update is reported done. Whether that is while the dialog shows depends on how
// long the update takes (a quick one shows no dialog), so it is not asked here.
TEST_F(StorageOpenAndMigrationAssistantTest, TheUpdateRunsOnceWhenNeededAndNotAgain) {
  const std::string file = current("update.tvl");
  onDrive(DriveType::Fixed);
  // The order matters: the first round updates the file, and the second one opens what the first
  // left behind.
  const std::vector<std::vector<std::string>> expected = {
      {"Storage needs migration. Running...", "Storage migration has been done."},
      {"Storage does not require any migration."}};
  for (const auto& lines : expected) {
    tavri::test::LogCapture log;
    int opened = 0;
    bool updateEnded = false;
    auto storage = Assistant::open(QString::fromStdString(file), false, false, [&] {
      ++opened;
      // Looks at the log while open is still running, to see whether the update had been reported
      // done by the time the caller was told.
      const auto said = log.messages("StorageOpenAndMigrationAssistant");
      updateEnded = std::find(said.begin(), said.end(), "Storage migration has been done.") != said.end();
    });
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(updateEnded);
    std::vector<std::string> migration;
    for (const auto& message : log.messages("StorageOpenAndMigrationAssistant")) {
      // Keeps the lines about the update and drops others, such as the one about the drive, so the
      // comparison also catches a line logged twice.
      if (message.find("migration") != std::string::npos) migration.push_back(message);
    }
    EXPECT_EQ(migration, lines);
    std::vector<std::string> attributes;
    for (const auto& attribute : storage->getAttributeRegions()) attributes.push_back(attribute->getName().toString());
    // Both rounds expect the one attribute: the first must have added it, the second must not add
    // it again.
    EXPECT_THAT(attributes, ElementsAre("Date"));
  }
  EXPECT_THAT(boxes(), IsEmpty());
}

}  // namespace
