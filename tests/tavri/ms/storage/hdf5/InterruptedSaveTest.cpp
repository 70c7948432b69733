#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/InterruptedSave.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

// A project whose save was killed and which then meets the user without its journal (only the
// project file copied to another machine), or beside a journal that is not its own (a backup put
// back, the journals of two copies swapped): it is refused before HDF5 reads any of its groups,
// or opens as it is; never read half written.

namespace tavri::ms::storage::hdf5 {
namespace {

namespace fs = std::filesystem;

std::string interruptedSaveRefusal(const std::string& fileName) {
  return "The project " + fileName +
         " cannot be opened: a save of it was interrupted when the program writing it stopped, and its journal " +
         fileName +
         ".journal, which restores it to its last saved state, is missing. Put the journal back beside the project "
         "file, or open an earlier copy of the project.";
}

class InterruptedSaveTest : public testing::Test {
protected:
  std::string path(const std::string& name = "p.tvl") const { return dir_.file(name); }
  std::string journal(const std::string& name = "p.tvl") const { return JournaledFile::getJournalName(path(name)); }

  /// The project of three spectra that every case starts from, as "base.tvl".
  void SetUp() override { test::buildProject(path("base.tvl"), {100, 200}, {{1, 2}, {3, 4}, {5, 6}})->flush(); }

  /// A copy of the base project under the name, any journal there gone.
  void fromBase(const std::string& name) const {
    fs::copy_file(path("base.tvl"), path(name), fs::copy_options::overwrite_existing);
    fs::remove(journal(name));
  }

  /// The writes of adding twelve regions, flushed after every six, counted on a copy.
  std::uint64_t countWrites() const {
    fromBase("count.tvl");
    return test::addRegionsAndKill(path("count.tvl"), 0, 12, 6, 0);
  }

  test::TempDir dir_;
};

// Killed at any write of two saves and taken away without its journal, the project is refused
// with the text that names the journal, or opens as its last save left it: never a crash, never
// HDF5's words. Each save refuses from its first change on. With the journal put back it opens
// as saved before the kill, and h5py reads it.
TEST_F(InterruptedSaveTest, AKilledSaveWithoutItsJournalIsRefusedOrOpensAsSavedLast) {
  const std::uint64_t writes = countWrites();
  ASSERT_GT(writes, 100u);
  fs::create_directory(path("away"));
  // What each kill left, in order: "0 regions" before the first save changed the file, "6 regions"
  // between the saves, "12 regions" after; refused inside each save.
  std::vector<std::string> seen;
  bool lookedAtByH5py = false;
  for (std::uint64_t killAt = 1; killAt <= writes; ++killAt) {
    fromBase("p.tvl");
    ASSERT_EQ(test::addRegionsAndKill(path(), 0, 12, 6, killAt), killAt - 1);
    ASSERT_TRUE(fs::exists(journal())) << "killed before write " << killAt;
    fs::rename(journal(), path("away/p.tvl.journal"));
    const std::string state = test::regionsOrRefusal(path());
    if (seen.empty() || seen.back() != state) seen.push_back(state);
    if (state != interruptedSaveRefusal(path())) continue;
    // The file was not touched by its refusal: with its journal back it is restored.
    if (killAt % 16 != 0) continue;
    fs::rename(path("away/p.tvl.journal"), journal());
    const std::string restored = test::regionsOrRefusal(path());
    EXPECT_THAT(restored, testing::AnyOf("0 regions", "6 regions")) << "killed before write " << killAt;
    EXPECT_FALSE(fs::exists(journal())) << "killed before write " << killAt;
    if (!lookedAtByH5py && restored == "6 regions") {
      lookedAtByH5py = true;
      EXPECT_EQ(test::runH5py(dir_.path().string(),
                              "f = h5py.File(sys.argv[1], 'r')\n"
                              "print(f.userblock_size, list(f['SpectraGroups/InitialMeasurement/spectra'][2]))\n",
                              path()),
                "512 [5.0, 6.0]\n");
    }
  }
  const std::string refused = interruptedSaveRefusal(path());
  EXPECT_THAT(seen, testing::ElementsAre("0 regions", refused, "6 regions", refused, "12 regions"));
  EXPECT_TRUE(lookedAtByH5py);
}

struct InterruptedSaveOpening {
  const char* name;
  void (*open)(const std::string& fileName);
};

class InterruptedSaveOpened : public InterruptedSaveTest, public testing::WithParamInterface<InterruptedSaveOpening> {};

// Every way into the file refuses it alike, read-only too, and leaves its bytes as they were.
TEST_P(InterruptedSaveOpened, RefusesTheFileAndLeavesItAsItWas) {
  fromBase("p.tvl");
  test::addRegionsAndKill(path(), 0, 12, 6, countWrites() / 4);
  fs::remove(journal());
  const std::string before = test::fileSha256(path());
  EXPECT_EQ(test::errorInChildProcess([&] { GetParam().open(path()); }), interruptedSaveRefusal(path()));
  EXPECT_EQ(test::fileSha256(path()), before);
  EXPECT_FALSE(fs::exists(journal()));
}

INSTANTIATE_TEST_SUITE_P(
    Openings, InterruptedSaveOpened,
    testing::Values(InterruptedSaveOpening{"Storage", [](const std::string& file) { test::openProject(file); }},
                    InterruptedSaveOpening{"ForWriting", [](const std::string& file) { HDF5File(file, false); }},
                    InterruptedSaveOpening{"ReadOnly",
                                           [](const std::string& file) { HDF5File(file, HDF5File::Access::ReadOnly); }},
                    InterruptedSaveOpening{"Checked",
                                           [](const std::string& file) { HDF5File(file, HDF5File::Access::Checked); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A backup of the project put back over it (cp keeps the inode) while the journal of a killed
// save lies beside it: wherever that save was killed, the journal is set aside and the backup
// opens as it is, its bytes unchanged, also read only; the journal is never applied to it.
TEST_F(InterruptedSaveTest, ABackupPutBackBesideAKilledSavesJournalOpensAsItIs) {
  fromBase("b.tvl");
  test::addRegionsAndKill(path("b.tvl"), 100, 10, 10, 0);
  const std::string backup = test::fileSha256(path("b.tvl"));
  fromBase("count.tvl");
  const std::uint64_t writes = test::addRegionsAndKill(path("count.tvl"), 0, 20, 10, 0);
  for (std::uint64_t killAt = 2; killAt <= writes; killAt += 4) {
    fromBase("p.tvl");
    fs::remove(journal() + ".stale");
    test::addRegionsAndKill(path(), 0, 20, 10, killAt);
    ASSERT_TRUE(fs::exists(journal())) << "killed before write " << killAt;
    const std::string left = test::fileSha256(journal());
    test::copyOverInPlace(path(), test::readFileBytes(path("b.tvl")));
    {
      const HDF5File reading(path(), HDF5File::Access::ReadOnly);
      EXPECT_EQ(test::fileSha256(path()), backup) << "killed before write " << killAt;
    }
    EXPECT_EQ(test::regionsOrRefusal(path()), "10 regions") << "killed before write " << killAt;
    EXPECT_EQ(test::fileSha256(path()), backup) << "killed before write " << killAt;
    EXPECT_FALSE(fs::exists(journal())) << "killed before write " << killAt;
    EXPECT_EQ(test::fileSha256(journal() + ".stale"), left) << "killed before write " << killAt;
    if (HasFailure()) break;
  }
}

// Two copies of the project, both killed in a save, their journals swapped: neither is applied
// to the other copy. Each copy is refused with the text that names its own journal and says where
// the other went; with its own journal back it opens as saved before the kill.
TEST_F(InterruptedSaveTest, SwappedJournalsOfTwoCopiesAreNeitherApplied) {
  const std::uint64_t writes = countWrites();
  for (const auto& [first, second] : {std::pair<std::uint64_t, std::uint64_t>{writes / 4, writes / 4},
                                      {writes / 4, writes / 4 + 1},
                                      {writes / 5, writes * 3 / 4},
                                      {writes * 3 / 4, writes * 3 / 4}}) {
    fromBase("a.tvl");
    fromBase("b.tvl");
    test::addRegionsAndKill(path("a.tvl"), 0, 12, 6, first);
    test::addRegionsAndKill(path("b.tvl"), 0, 12, 6, second);
    const std::string a = test::fileSha256(path("a.tvl"));
    fs::rename(journal("a.tvl"), path("journal"));
    fs::rename(journal("b.tvl"), journal("a.tvl"));
    fs::rename(path("journal"), journal("b.tvl"));
    const std::string stale = journal("a.tvl") + ".stale";
    EXPECT_EQ(test::regionsOrRefusal(path("a.tvl")),
              interruptedSaveRefusal(path("a.tvl")) +
                  " The journal that lay beside it does not belong to it (the file is not as the journal's last write "
                  "left it: it is another version of the project, or was changed afterwards) and was kept as " +
                  stale + ".")
        << first << " " << second;
    EXPECT_EQ(test::fileSha256(path("a.tvl")), a);
    // a's own journal, now beside b, comes back to a.
    fs::rename(journal("b.tvl"), journal("a.tvl"));
    EXPECT_EQ(test::regionsOrRefusal(path("a.tvl")), first < writes / 2 ? "0 regions" : "6 regions") << first;
    fs::remove(stale);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
