#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

// An import killed at any of its steps leaves nothing, a project that opening refuses because
// its import did not finish, or the whole project; never one that opens as if it were whole.
// The child process runs the real import and kills itself at the step the test names: every
// report of the run (a status, a progress, a question whether to cancel) is one step.

namespace tavri::ms::importproject {
namespace {

using tavri::test::RecordingCallback;

// Kills the process at the chosen report; 0 never does.
RecordingCallback::Rule importKillAt(std::uint64_t killAt) {
  return [killAt](const RecordingCallback::Report& report) {
    if (report.reports == killAt) ::raise(SIGKILL);
    return false;
  };
}

const std::string kImportKillUnfinished =
    "The import that made this project did not finish: the project is incomplete. Import the data again.";

// The steps are shared among several tests so that they can run side by side.
constexpr std::uint64_t kImportKillShares = 6;

class ImportKill : public testing::TestWithParam<std::uint64_t> {
protected:
  void SetUp() override { tavri::test::ImzMlFixture(dir_.path().string(), "A").write(); }

  // Fixture A into the target, compressed, so that the builder keeps temporary files.
  ImportProject project() const {
    auto made = test::importProjectInto(dir_.path(), target());
    made.getStorage().setCompression(CompressionMode::ON);
    made.addSource("0", test::imzmlSourceDescription("A", dir_.path() / "A.imzML"));
    return made;
  }
  std::filesystem::path target() const { return dir_.path() / "p.tvl"; }
  std::string journal() const { return target().string() + ".journal"; }

  // The import in a child process killed at the step; the number of steps when it ran through.
  std::string runKilledAt(std::uint64_t step) const {
    return tavri::test::answerOfChildProcess([&] {
      RecordingCallback callback(importKillAt(step));
      ImportProjectRunner runner;
      const auto storage = runner.run(project(), callback);
      return std::string(storage ? "imported in " : "no project after ") + std::to_string(callback.reports_);
    });
  }

  // What opening the target finds: nothing, the refusal, or what a user sees of the project.
  std::string stateOfTarget() const {
    if (!std::filesystem::exists(target())) return "nothing";
    return tavri::test::answerOfChildProcess([&] {
      std::shared_ptr<IStorage> storage;
      try {
        storage = storage::hdf5::HDF5Storage::open(target().string());
      } catch (const std::exception& refused) {
        return std::string("refused: ") + refused.what();
      }
      std::vector<std::string> parts;
      for (const auto& region : storage->getRegions()) {
        parts.push_back("region " + region->getName().toString() +
                        (storage->getMeanSpectrum(*region, nullptr) ? " with mean" : ""));
      }
      for (const auto& normalization : storage->getNormalizations()) {
        parts.push_back("normalization " + normalization->getName().toString());
      }
      for (const auto& image : storage->getOpticalImages()) {
        parts.push_back("image " + image->getName().toString() + " " + image->getMetaValue("Overview Image"));
      }
      // Keys only: the times of the import differ from run to run.
      const MetaInformation meta = storage->getGlobalMetaInformation();
      for (const auto& entry : meta.getValues()) parts.push_back("meta " + entry.first);
      std::sort(parts.begin(), parts.end());
      std::string state;
      for (const auto& part : parts) state += part + "; ";
      return state;
    });
  }

  tavri::test::TempDir dir_;
};

TEST_P(ImportKill, LeavesNothingARefusedProjectOrTheWholeProject) {
  const std::string complete = runKilledAt(0);
  ASSERT_THAT(complete, testing::StartsWith("imported in "));
  const std::uint64_t steps = std::stoull(complete.substr(std::string("imported in ").size()));
  const std::string whole = stateOfTarget();
  ASSERT_THAT(whole, testing::HasSubstr("region A with mean"));
  ASSERT_THAT(whole, testing::HasSubstr("normalization Total Ion Count"));
  ASSERT_THAT(whole, testing::HasSubstr("image A true"));

  std::uint64_t refused = 0;
  std::uint64_t wholeAfterKill = 0;
  ASSERT_GT(steps, 2 * kImportKillShares);
  for (std::uint64_t step = 1 + GetParam(); step <= steps; step += kImportKillShares) {
    SCOPED_TRACE("killed at step " + std::to_string(step) + " of " + std::to_string(steps));
    std::filesystem::remove(target());
    std::filesystem::remove(journal());
    ASSERT_EQ(runKilledAt(step), "ended with " + std::to_string(128 + SIGKILL));

    const bool hadJournal = std::filesystem::exists(journal());
    const std::string journalBefore = hadJournal ? tavri::test::fileSha256(journal()) : "";
    const std::string fileBefore =
        std::filesystem::exists(target()) ? tavri::test::fileSha256(target().string()) : "";
    const std::string state = stateOfTarget();
    if (state == "refused: " + kImportKillUnfinished) {
      ++refused;
      // A refused open leaves the file and its journal as it found them.
      EXPECT_EQ(std::filesystem::exists(journal()), hadJournal);
      if (hadJournal) EXPECT_EQ(tavri::test::fileSha256(journal()), journalBefore);
      EXPECT_EQ(tavri::test::fileSha256(target().string()), fileBefore);
    } else if (state == whole) {
      ++wholeAfterKill;
    } else {
      EXPECT_EQ(state, "nothing");
    }

    // A temporary folder the killed import left does not block the next import to the same
    // name once the refused project is deleted.
    if (std::filesystem::exists(target().string() + ".tmp") && state != whole) {
      std::filesystem::remove(target());
      EXPECT_THAT(runKilledAt(0), testing::StartsWith("imported in "));
      EXPECT_EQ(stateOfTarget(), whole);
    }
  }
  // Every share of the steps meets a refused project: most steps come after the project file.
  EXPECT_GT(refused, 0u);
  // The last step comes after the project was marked whole.
  if ((steps - 1) % kImportKillShares == GetParam()) {
    EXPECT_GT(wholeAfterKill, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ImportKill, testing::Range<std::uint64_t>(0, kImportKillShares),
                         [](const auto& info) { return "everySixthFrom" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace tavri::ms::importproject
