#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/InterruptedSave.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

// A project whose save was killed halfway and which the user then moved, copied or had a sync
// tool rewrite, as the storage opens it: its journal restores it wherever the pair went.

namespace tavri::ms::storage::hdf5 {
namespace {

std::string movedProjectBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void movedProjectAddRegions(IStorage& storage, int from, int to) {
  const auto root = storage.getRootRegion();
  for (int i = from; i < to; ++i) root->createSubRegion("r" + std::to_string(i), {static_cast<std::uint64_t>(i % 3)});
}

// The save that is killed, over the six regions r0 … r5 of the project: r0 … r2 renamed (their
// tags rewritten in place) and the regions r6 … r11 added, then the flush, killed before that
// write of it (0: not at all); answers the flush's writes.
std::uint64_t movedProjectSave(const std::string& fileName, std::uint64_t killAt) {
  const auto project = test::openProject(fileName);
  for (const auto& region : project.storage->getRootRegion()->getSubRegions()) {
    const std::string name = region->getName().toString();
    if (name < "r3") region->setName(name + " renamed");
  }
  movedProjectAddRegions(*project.storage, 6, 12);
  JournaledFile::killBeforeWrite(killAt);
  project.storage->flush();
  return JournaledFile::getWriteCount();
}

class MovedProjectTest : public testing::Test {
protected:
  std::string path(const std::string& name = "p.tvl") const { return dir_.file(name); }

  /// The number of writes of the killed save's flush, counted on a copy.
  std::uint64_t countSaveWrites() const {
    std::filesystem::copy_file(path(), path("count.tvl"), std::filesystem::copy_options::overwrite_existing);
    return std::stoull(test::answerOfChildProcess([&] { return std::to_string(movedProjectSave(path("count.tvl"), 0)); }));
  }

  /// The project with the regions r0 … r5 goes back to the path before each kill.
  void keepPristine() const {
    movedProjectAddRegions(*test::openProject(path()).storage, 0, 6);
    std::filesystem::copy_file(path(), path("pristine.tvl"));
  }

  /// Kills the save before that write, from the pristine project.
  void killSave(std::uint64_t killAt) const {
    std::filesystem::copy_file(path("pristine.tvl"), path(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(JournaledFile::getJournalName(path()));
    ASSERT_EQ(test::runAndKill([&] { movedProjectSave(path(), killAt); }), 128 + SIGKILL);
  }

  test::TempDir dir_;
};

struct MovedProjectRoad {
  const char* name;
  std::string (*take)(const std::string& fileName);
};

class MovedProjectTaken : public MovedProjectTest, public testing::WithParamInterface<MovedProjectRoad> {};

// A project this program made, killed at any write of its save: wherever the user took it, it
// opens as before the save (or, killed after it, with the new regions), its journal is gone and
// none is set aside; h5py reads it as a plain HDF5 file with a user block.
TEST_P(MovedProjectTaken, OpensAsItWasSavedLast) {
  test::buildProject(path(), {100, 200}, {{1, 2}, {3, 4}, {5, 6}})->flush();
  keepPristine();
  const std::uint64_t writes = countSaveWrites();
  ASSERT_GT(writes, 5u);
  for (std::uint64_t killAt = 1; killAt <= writes + 1; ++killAt) {
    killSave(killAt);
    const std::string project = GetParam().take(path());
    const std::string journal = JournaledFile::getJournalName(project);
    EXPECT_EQ(test::regionsOrRefusal(project), killAt <= writes ? "6 regions" : "12 regions") << "killed before write " << killAt;
    EXPECT_FALSE(std::filesystem::exists(journal)) << "killed before write " << killAt;
    EXPECT_FALSE(std::filesystem::exists(journal + ".stale")) << "killed before write " << killAt;
    if (HasFailure()) break;
    if (killAt != writes / 2) continue;
    EXPECT_EQ(test::runH5py(dir_.path().string(),
                            "f = h5py.File(sys.argv[1], 'r')\n"
                            "print(f.userblock_size, sum(isinstance(v, h5py.Group) for v in f['Regions'].values()),\n"
                            "      list(f['SpectraGroups/InitialMeasurement/spectra'][2]))\n",
                            project),
              "512 6 [5.0, 6.0]\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, MovedProjectTaken,
                         testing::Values(MovedProjectRoad{"MovedToAnotherFileSystem",
                                                          &test::moveWithJournalToAnotherFileSystem},
                                         MovedProjectRoad{"CopiedWithItsJournal", &test::copyWithJournal},
                                         MovedProjectRoad{"ReplacedByACopyOfItself", &test::replaceByACopyOfItself},
                                         MovedProjectRoad{"RewrittenInPlaceByACopyOfItself",
                                                          &test::rewriteInPlaceByACopyOfItself}),
                         [](const auto& info) { return std::string(info.param.name); });

// A project without a stamp (written straight through HDF5, as programs before stamps wrote
// them) is known to its journal only where it lies: moved after a killed save, the journal is
// set aside, never removed, and a project that cannot be opened as it is says so.
TEST_F(MovedProjectTest, AProjectWithoutAStampMovedAfterAKillKeepsItsJournalAndSaysWhy) {
  test::TestProject(path()).spots(3, 1).bins(2).write();
  keepPristine();
  const std::uint64_t writes = countSaveWrites();
  ASSERT_GT(writes, 5u);
  int refused = 0;
  for (std::uint64_t killAt = 1; killAt <= writes; ++killAt) {
    killSave(killAt);
    const std::string left = movedProjectBytes(JournaledFile::getJournalName(path()));
    const std::string project = test::moveWithJournalToAnotherFileSystem(path());
    const std::string journal = JournaledFile::getJournalName(project);
    const std::string state = test::regionsOrRefusal(project);
    const std::string refusal =
        "The project " + project +
        " was not restored to its last saved state after the program writing it stopped: the file was moved, "
        "copied or replaced after the journal was written. Its journal was kept as " +
        journal + ".stale. The project cannot be opened as it is.";
    if (state == refusal) ++refused;
    EXPECT_TRUE(state == "6 regions" || state == "12 regions" || state == refusal)
        << "killed before write " << killAt << ": " << state;
    EXPECT_FALSE(std::filesystem::exists(journal)) << "killed before write " << killAt;
    EXPECT_EQ(movedProjectBytes(journal + ".stale"), left) << "killed before write " << killAt;
    if (HasFailure()) break;
  }
  EXPECT_GT(refused, 0) << "some kill leaves a project that cannot be opened without its journal";
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
