/*
 * Checks the chain of steps that brings a project file from its stored schema version to the
 * current one, 32. A list holds one change per version, and the change at index n leads from
 * version n to n + 1. Most runner tests call runChanges, which works directly on an open file and
 * records the version after each successful step. The conversion tests call convertProjectFile,
 * which runs the chain on a copy beside the original and replaces the original at the end.
 * Callbacks record the reported progress and double as hooks for acting in the middle of a
 * conversion.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/EmptyChange.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/ImpossibleChange.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/SchemaUpgrade.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

// A step that fails like the refusal but writes a mark first, to show what a failed run keeps.
class SchemaChainFailingChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override {
    file.setTag(Hdf5Path(), "touched", "yes");
    // The result pairs the success flag with the message that the runner reports and returns.
    return {false, "broken on purpose"};
  }
};

class SchemaChainThrowingChange : public Change {
public:
  ChangeResult apply(HDF5File&) override { throw Hdf5Exception("thrown on purpose"); }
};

// Tests write a project of a chosen version into the temporary directory and open it themselves,
// because an open HDF5File locks the file against a conversion.
class SchemaChain : public testing::Test {
protected:
  std::string project(std::uint64_t version) {
    return test::LegacyProject(dir_.file("v" + std::to_string(version) + ".tvl")).version(version).write();
  }
  // The file is closed again on return. Since this opens the file itself, no other HDF5File may
  // hold it at the time of the call.
  std::uint64_t versionOf(const std::string& fileName) {
    HDF5File file(fileName, false);
    return readSchemaVersion(file);
  }
  // The working copy has the name of the project with ".converting" appended.
  bool copyLeftBehind(const std::string& fileName) { return std::filesystem::exists(fileName + ".converting"); }

  test::TempDir dir_;
  tavri::test::RecordingCallback reports_;
};

TEST_F(SchemaChain, ListHoldsOneStepPerVersionAndRefusesVersionsBeforeSixteen) {
  const ChangeList changes = createChangeList();
  ASSERT_EQ(changes.size(), 32u);
  // The index is the version a step starts from: 0 to 15 are refused, 16 to 31 can be converted.
  for (std::size_t version = 0; version < changes.size(); ++version) {
    EXPECT_EQ(dynamic_cast<ImpossibleChange*>(changes[version].get()) != nullptr, version < 16) << version;
  }
  for (std::size_t version : {17u, 22u, 27u}) EXPECT_NE(dynamic_cast<EmptyChange*>(changes[version].get()), nullptr);
  // Every entry is an object of its own.
  EXPECT_NE(changes[0], changes[1]);
  // Separate calls share no step objects either.
  EXPECT_NE(createChangeList()[16], changes[16]);
}

TEST_F(SchemaChain, NeedsUpgradeOnlyBelowTheCurrentVersion) {
  // Version 32 is the boundary. A newer file, such as 33, does not count as needing an upgrade.
  for (const auto& [version, expected] :
       std::vector<std::pair<std::uint64_t, bool>>{{0, true}, {31, true}, {32, false}, {33, false}}) {
    HDF5File file(project(version), false);
    EXPECT_EQ(needsSchemaUpgrade(file), expected) << version;
  }
}

TEST_F(SchemaChain, VersionIsWrittenAsOneUnsignedLongLong) {
  const std::string fileName = project(20);
  {
    // The block closes the file before h5dump, a separate process, reads it.
    HDF5File file(fileName, false);
    writeSchemaVersion(file, 21);
    EXPECT_EQ(readSchemaVersion(file), 21u);
  }
  int status = -1;
  const std::string dump = test::commandOutput("h5dump -d /Version '" + fileName + "'", status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(dump, testing::HasSubstr("H5T_STD_U64LE"));
  EXPECT_THAT(dump, testing::HasSubstr("DATASPACE  SIMPLE { ( 1 ) / ( 1 ) }"));
  EXPECT_THAT(dump, testing::HasSubstr("(0): 21"));
}

TEST_F(SchemaChain, VersionFifteenIsRefusedAndTheFileStaysByteForByte) {
  const std::string fileName = project(15);
  const std::string before = test::readFileBytes(fileName);
  {
    HDF5File file(fileName, false);
    // From 15 to 32 there are 17 steps, hence "0/17". The step is announced before it is tried, so
    // a status precedes the error, and the error names the target version 16, not 15.
    const ChangeResult result = runChanges(createChangeList(), file, reports_);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "A file version update is not supported");
  }
  EXPECT_THAT(reports_.events_,
              ElementsAre("status 0/17 Converting into version 16",
                          "error Change to version 16 failed. Error message: A file version update is not supported"));
  // The bytes are compared after the block has closed the file, so anything written on closing
  // would show too.
  EXPECT_EQ(test::readFileBytes(fileName), before);
}

TEST_F(SchemaChain, ConvertingVersionFifteenLeavesTheFileAsItWas) {
  const std::string fileName = project(15);
  const std::string before = test::readFileBytes(fileName);
  // A refusal comes back as a result, not as an exception, just as from the runner itself.
  const ChangeResult result = convertProjectFile(fileName, reports_);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "A file version update is not supported");
  EXPECT_EQ(reports_.events_.back(),
            "error Change to version 16 failed. Error message: A file version update is not supported");
  EXPECT_EQ(test::readFileBytes(fileName), before);
  EXPECT_FALSE(copyLeftBehind(fileName));
}

TEST_F(SchemaChain, VersionSevenNamesVersionEightInItsError) {
  HDF5File file(project(7), false);
  // The run stops at the step at index 7, so the error speaks of version 8 and later steps are not
  // reached.
  runChanges(createChangeList(), file, reports_);
  EXPECT_EQ(reports_.events_.back(),
            "error Change to version 8 failed. Error message: A file version update is not supported");
  EXPECT_TRUE(reports_.hasError());
}

TEST_F(SchemaChain, CurrentAndNewerFilesAreNotWrittenTo) {
  // The list has 32 entries, so neither version has a step left: the run succeeds with an empty
  // message and reports nothing but "finished".
  for (std::uint64_t version : {32u, 33u}) {
    const std::string fileName = project(version);
    const std::string before = test::readFileBytes(fileName);
    tavri::test::RecordingCallback reports;
    {
      HDF5File file(fileName, false);
      const ChangeResult result = runChanges(createChangeList(), file, reports);
      EXPECT_TRUE(result.success);
      EXPECT_EQ(result.message, "");
    }
    EXPECT_THAT(reports.events_, ElementsAre("finished"));
    EXPECT_EQ(test::readFileBytes(fileName), before) << version;

    // A recorder of its own keeps the events of the conversion apart from those of the runner
    // above.
    tavri::test::RecordingCallback converting;
    EXPECT_TRUE(convertProjectFile(fileName, converting).success);
    EXPECT_THAT(converting.events_, ElementsAre("finished"));
    EXPECT_EQ(test::readFileBytes(fileName), before) << version;
    EXPECT_FALSE(copyLeftBehind(fileName));
  }
}

TEST_F(SchemaChain, VersionTwentySevenRunsFiveStepsUpToThirtyTwo) {
  const std::string fileName = project(27);
  test::LogCapture log;
  {
    HDF5File file(fileName, false);
    // 32 - 27 = 5 steps. The counter starts at 0, so the last status reads 4/5 and names version
    // 32.
    EXPECT_TRUE(runChanges(createChangeList(), file, reports_).success);
    EXPECT_EQ(readSchemaVersion(file), 32u);
  }
  EXPECT_THAT(reports_.events_, ElementsAre("status 0/5 Converting into version 28",
                                            "status 1/5 Converting into version 29",
                                            "status 2/5 Converting into version 30",
                                            "status 3/5 Converting into version 31",
                                            "status 4/5 Converting into version 32", "finished"));
  // A superset check, so other log lines may stand between these.
  EXPECT_THAT(log.lines(), testing::IsSupersetOf({"[Migration] [info]: Change to version 28 -- Ok",
                                                  "[Migration] [info]: Change to version 29 -- Ok",
                                                  "[Migration] [info]: Change to version 30 -- Ok",
                                                  "[Migration] [info]: Change to version 31 -- Ok",
                                                  "[Migration] [info]: Change to version 32 -- Ok"}));
  EXPECT_FALSE(reports_.hasError());
}

// The runner records every version as soon as its step is done: steps see the version before
// them, the empty steps change nothing but the version.
class SchemaChainVersionProbe : public Change {
public:
  // Keeps a reference, so the vector must outlive the change.
  explicit SchemaChainVersionProbe(std::vector<std::uint64_t>& seen) : seen_(seen) {}
  ChangeResult apply(HDF5File& file) override {
    seen_.push_back(readSchemaVersion(file));
    // A default result counts as success, so the runner goes on to the next step.
    return {};
  }

private:
  std::vector<std::uint64_t>& seen_;
};

TEST_F(SchemaChain, EachStepIsCommittedBeforeTheNextOneStarts) {
  std::vector<std::uint64_t> seen;
  // Sixteen entries that are not run; they fill the indices 0 to 15 so that the first probe stands
  // at index 16, where the file starts.
  ChangeList changes(16, std::make_shared<ImpossibleChange>());
  changes.push_back(std::make_shared<SchemaChainVersionProbe>(seen));  // 16
  changes.push_back(std::make_shared<EmptyChange>());                  // 17
  changes.push_back(std::make_shared<SchemaChainVersionProbe>(seen));  // 18
  HDF5File file(project(16), false);
  EXPECT_TRUE(runChanges(changes, file, reports_).success);
  // The probe at 18 can read 18 only if the version was written after the empty step 17, before
  // the run ended. Step 17 itself notes nothing.
  EXPECT_THAT(seen, ElementsAre(16u, 18u));
  // The final version equals the length of the list, here 19.
  EXPECT_EQ(readSchemaVersion(file), 19u);
}

TEST_F(SchemaChain, EmptyStepsChangeNothingButTheVersion) {
  for (std::uint64_t version : {17u, 22u, 27u}) {
    const std::string fileName = project(version);
    const std::string layoutBefore = test::dumpProjectLayout(dir_.path().string(), fileName);
    const std::string rootTagsBefore = test::dumpAttributes(dir_.path().string(), fileName, "/");
    {
      HDF5File file(fileName, false);
      ChangeList changes = createChangeList();
      // Cutting the list ends the run one version later: for 17, 18 entries remain and the file
      // ends at version 18.
      changes.resize(version + 1);  // only the step at this version
      EXPECT_TRUE(runChanges(changes, file, reports_).success);
    }
    std::string expected = layoutBefore;
    const std::string oldLine = "/Version = " + std::to_string(version);
    // Changing the version line in the old dump gives the expected new one, so any other
    // difference in the layout makes the comparison fail. The old line must be present, as replace
    // throws when find comes up empty.
    expected.replace(expected.find(oldLine), oldLine.size(), "/Version = " + std::to_string(version + 1));
    EXPECT_EQ(test::dumpProjectLayout(dir_.path().string(), fileName), expected) << version;
    EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName, "/"), rootTagsBefore);
  }
}

TEST_F(SchemaChain, AFailedStepEndsTheRunAndKeepsTheVersionReached) {
  test::LogCapture log;
  const std::string fileName = project(18);
  // The file starts at 18 and the list has 22 entries, so four steps are due; the third, at index
  // 20, fails.
  ChangeList changes(18, std::make_shared<ImpossibleChange>());
  changes.push_back(std::make_shared<EmptyChange>());              // 18
  changes.push_back(std::make_shared<EmptyChange>());              // 19
  changes.push_back(std::make_shared<SchemaChainFailingChange>());  // 20
  changes.push_back(std::make_shared<EmptyChange>());              // 21
  {
    HDF5File file(fileName, false);
    const ChangeResult result = runChanges(changes, file, reports_);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "broken on purpose");
    // Steps 18 and 19 were recorded, the failed one was not, and index 21 was not run.
    EXPECT_EQ(readSchemaVersion(file), 20u);
    // The runner works in place and takes nothing back: what the failed step wrote before failing
    // stays in the file.
    EXPECT_EQ(file.getTag(Hdf5Path(), "touched"), "yes");
  }
  EXPECT_THAT(reports_.events_,
              ElementsAre("status 0/4 Converting into version 19", "status 1/4 Converting into version 20",
                          "status 2/4 Converting into version 21",
                          "error Change to version 21 failed. Error message: broken on purpose"));
  EXPECT_THAT(log.lines(), testing::Contains("[Migration] [error]: Change to version 21 -- Failed. Error message: "
                                             "broken on purpose"));
}

TEST_F(SchemaChain, AnExceptionOfAStepPassesThroughTheRunner) {
  // The run starts at 19, so the last of the empty steps succeeds and the one at index 20 throws.
  ChangeList changes(20, std::make_shared<EmptyChange>());
  changes.push_back(std::make_shared<SchemaChainThrowingChange>());
  HDF5File file(project(19), false);
  EXPECT_THAT([&] { runChanges(changes, file, reports_); },
              ThrowsMessage<Hdf5Exception>(StrEq("thrown on purpose")));
  // Unlike a failed result, the exception reaches the caller directly, but the version of the
  // completed step is stored all the same.
  EXPECT_EQ(readSchemaVersion(file), 20u);
}

TEST_F(SchemaChain, AFileWithoutVersionFailsInTheFileLayer) {
  const std::string fileName = test::LegacyProject(dir_.file("none.tvl")).withoutVersion().write();
  HDF5File file(fileName, false);
  // With no version to start from this surfaces as an exception, not as a failed ChangeResult.
  EXPECT_THAT([&] { runChanges(createChangeList(), file, reports_); }, testing::Throws<Hdf5Exception>());
  EXPECT_THAT([&] { needsSchemaUpgrade(file); }, testing::Throws<Hdf5Exception>());
}

TEST_F(SchemaChain, ConversionReplacesTheFileOnlyWhenEveryStepSucceeded) {
  const std::string fileName = project(27);
  EXPECT_TRUE(convertProjectFile(fileName, reports_).success);
  EXPECT_EQ(versionOf(fileName), 32u);
  EXPECT_FALSE(copyLeftBehind(fileName));
  EXPECT_EQ(reports_.events_.back(), "finished");
}

TEST_F(SchemaChain, AStepThatThrowsMidwayLeavesTheOriginalUntouchedAndNoCopy) {
  // Without "/Snapshots" the last step fails, after four steps changed the copy.
  const std::string fileName = project(27);
  {
    // The block closes the file, which both the byte comparison and the conversion need.
    HDF5File file(fileName, false);
    file.remove(Hdf5Path("/Snapshots"));
  }
  const std::string before = test::readFileBytes(fileName);
  EXPECT_THAT([&] { convertProjectFile(fileName, reports_); },
              ThrowsMessage<Hdf5Exception>(testing::HasSubstr("Cannot move /Snapshots to /Bookmarks")));
  // The last event is a status, not an error, because the step threw instead of returning a
  // failure.
  EXPECT_EQ(reports_.events_.back(), "status 4/5 Converting into version 32");
  EXPECT_EQ(test::readFileBytes(fileName), before);
  EXPECT_FALSE(copyLeftBehind(fileName));
  // Nothing is half done: a second attempt starts from the same version again.
  EXPECT_EQ(versionOf(fileName), 27u);
}

TEST_F(SchemaChain, ConversionLeavesALeftoverCopyNoChance) {
  const std::string fileName = project(27);
  // Plain text and not an HDF5 file, so the conversion can succeed only by replacing it, not by
  // opening or continuing it.
  std::ofstream(fileName + ".converting") << "left from a crash";
  EXPECT_TRUE(convertProjectFile(fileName, reports_).success);
  EXPECT_EQ(versionOf(fileName), 32u);
  EXPECT_FALSE(copyLeftBehind(fileName));
}

TEST_F(SchemaChain, AFileOpenElsewhereIsNotConverted) {
  const std::string fileName = project(27);
  // Stays open to the end of the test and so holds the lock, even though the conversion runs in
  // the same process.
  HDF5File open(fileName, false);
  EXPECT_THAT([&] { convertProjectFile(fileName, reports_); },
              ThrowsMessage<FileLockedException>(StrEq("File is locked: " + fileName)));
  // The lock is met before the first step is announced, so the callback hears nothing.
  EXPECT_TRUE(reports_.events_.empty());
  EXPECT_FALSE(copyLeftBehind(fileName));
}

// Tries to open the original from inside the conversion, when each step is announced.
class SchemaChainIntruder : public tavri::test::RecordingCallback {
public:
  explicit SchemaChainIntruder(std::string fileName) : fileName_(std::move(fileName)) {}
  void status(std::uint64_t step, std::uint64_t steps, const std::string& text) override {
    RecordingCallback::status(step, steps, text);
    // The callback runs inside the conversion, so this opening meets the file while it is being
    // converted. The text of the resulting error is stored as an event right behind its status.
    events_.push_back(test::errorOf([&] { HDF5File other(fileName_, false); }));
  }

private:
  std::string fileName_;
};

TEST_F(SchemaChain, WhileConvertingNoOtherOpeningGetsTheFile) {
  const std::string fileName = project(31);
  SchemaChainIntruder intruder(fileName);
  // From version 31 there is a single step, hence a single attempt to open the file.
  EXPECT_TRUE(convertProjectFile(fileName, intruder).success);
  EXPECT_THAT(intruder.events_, ElementsAre("status 0/1 Converting into version 32",
                                            "File is locked: " + fileName, "finished"));
  EXPECT_EQ(versionOf(fileName), 32u);
}

TEST_F(SchemaChain, AMissingFileIsReportedAsSuch) {
  EXPECT_THAT([&] { convertProjectFile(dir_.file("missing.tvl"), reports_); },
              ThrowsMessage<Hdf5Exception>(StrEq("File not found")));
  // The failed attempt must not create a working copy either.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("missing.tvl.converting")));
}

// How this process has the file open right now, one word per descriptor: "read-only" or "writable".
std::string schemaChainOpenModes(const std::string& fileName) {
  // The links under /proc/self/fd point to resolved paths, so the name has to be resolved as well
  // before the two can be compared.
  const auto file = std::filesystem::canonical(fileName);
  std::string modes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // An entry whose link cannot be read is skipped instead of ending the search; the error code
    // overload avoids an exception.
    if (std::filesystem::read_symlink(entry.path(), error) != file || error) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key;
    std::string flags;
    // Reads pairs of key and value until the key is "flags:", which leaves its value in flags; the
    // work is done in the condition, so the body is empty.
    while (info >> key >> flags && key != "flags:") {
    }
    // The flags are written in octal. For example, 0100002 masked with O_ACCMODE gives 2, which is
    // O_RDWR and so "writable"; 0100000 gives 0, which is O_RDONLY.
    const int access = std::stoi(flags, nullptr, 8) & O_ACCMODE;
    // Each descriptor adds a word and a space, so an expected "read-only " also demands that there
    // is exactly one.
    modes += access == O_RDONLY ? "read-only " : "writable ";
  }
  return modes;
}

// Notes at every step how the original is open; kills the process at the chosen step.
class SchemaChainObserver : public tavri::test::RecordingCallback {
public:
  SchemaChainObserver(std::string fileName, std::uint64_t killAt) : fileName_(std::move(fileName)), killAt_(killAt) {}
  void status(std::uint64_t step, std::uint64_t steps, const std::string& text) override {
    RecordingCallback::status(step, steps, text);
    events_.push_back(schemaChainOpenModes(fileName_));
    // SIGKILL cannot be caught, so no destructor or other cleanup runs, much as after a sudden
    // crash. A step number beyond the last one means that no kill happens.
    if (step == killAt_) ::raise(SIGKILL);
  }

private:
  std::string fileName_;
  std::uint64_t killAt_;
};

TEST_F(SchemaChain, TheOriginalIsOpenOnlyForReadingWhileItsCopyIsConverted) {
  const std::string fileName = project(30);
  // 99 lies beyond the two steps from 30 to 32, so this observer merely records.
  SchemaChainObserver observer(fileName, 99);
  EXPECT_TRUE(convertProjectFile(fileName, observer).success);
  EXPECT_THAT(observer.events_, ElementsAre("status 0/2 Converting into version 31", "read-only ",
                                            "status 1/2 Converting into version 32", "read-only ", "finished"));
}

TEST_F(SchemaChain, AConversionKilledAtAnyStepLeavesTheOriginalByteForByte) {
  const std::string fileName = project(27);
  const std::string before = test::readFileBytes(fileName);
  // Five steps lead from 27 to 32, and the kill comes as a step is announced. Nothing is tidied up
  // between the rounds, so a later round also has to cope with what the one before left behind.
  for (std::uint64_t step = 0; step < 5; ++step) {
    SchemaChainObserver killer(fileName, step);
    // The expected status is 128 plus the signal number, 128 + 9 = 137. Any other value means that
    // the run was not ended by the kill at this step.
    ASSERT_EQ(test::runAndKill([&] { convertProjectFile(fileName, killer); }), 128 + SIGKILL) << step;
    EXPECT_EQ(test::readFileBytes(fileName), before) << step;
  }
  EXPECT_TRUE(convertProjectFile(fileName, reports_).success) << "the copy a kill left behind is no obstacle";
  EXPECT_EQ(versionOf(fileName), 32u);
  EXPECT_FALSE(copyLeftBehind(fileName));
}

// A journal beside the copy's name, left by a killed conversion of some other file, would undo
// bytes of the new copy when it is opened.
TEST_F(SchemaChain, AJournalLeftBesideTheCopyIsNotRolledBackOntoTheNewCopy) {
  const std::string fileName = project(30);
  const std::string other = fileName + ".converting";
  std::ofstream(other, std::ios::binary) << std::string(4096, 'x');
  {
    // Overwrites the 4096 bytes of 'x' with 'y' and goes out of scope without completing the
    // change, which leaves the journal with the old bytes on disk.
    JournaledFile killed(other, O_RDWR);
    killed.write(0, 4096, std::string(4096, 'y').data());
  }
  // Without the journal the rest of the test would prove nothing, hence an ASSERT.
  ASSERT_TRUE(std::filesystem::exists(other + ".journal"));
  // Removes just the data file, so that the journal stays alone beside the name the next copy will
  // take.
  std::filesystem::remove(other);
  EXPECT_TRUE(convertProjectFile(fileName, reports_).success);
  EXPECT_EQ(versionOf(fileName), 32u);
  EXPECT_FALSE(std::filesystem::exists(other + ".journal"));
}

TEST_F(SchemaChain, OnlyOneConversionOfAFileRunsAtATime) {
  const std::string fileName = project(31);
  class Second : public tavri::test::RecordingCallback {
  public:
    explicit Second(std::string name) : name_(std::move(name)) {}
    void status(std::uint64_t step, std::uint64_t steps, const std::string& text) override {
      RecordingCallback::status(step, steps, text);
      tavri::test::RecordingCallback ignored;
      // Starts a second conversion of the same file from within the first. It reports to a
      // recorder that is thrown away, so only its error text ends up among the events of the
      // first.
      events_.push_back(test::errorOf([&] { convertProjectFile(name_, ignored); }));
    }

  private:
    std::string name_;
  } first(fileName);
  // The refused second attempt must not disturb the first, which still finishes with success.
  EXPECT_TRUE(convertProjectFile(fileName, first).success);
  EXPECT_THAT(first.events_, ElementsAre("status 0/1 Converting into version 32", "File is locked: " + fileName,
                                         "finished"));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
