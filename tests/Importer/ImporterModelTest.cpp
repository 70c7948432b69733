/*
 * Exercises ImporterModel without a window: sources are added, and the tests read back the live
 * ids, the project description, the mass axis settings and the results of loading, saving and
 * running. Live ids and described sources have to match one to one, which expectInStep checks
 * after adding, removing, loading and a cancelled run. Sources are held in memory where their m/z
 * values are all that counts; imzML files in a temporary folder serve the tests that save, load or
 * run with sources, because there the sources are opened again from their description.
 */
#include "Importer/ImporterModel.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tests/Importer/ImporterTestSources.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::ms::importproject::BaselineRemovalType;
using tavri::ms::importproject::RebinningType;
using testing::HasSubstr;
using testing::StartsWith;

// Says "stop" from the first question on, as a user's confirmed Cancel does.
class ImporterModelCancelled : public tavri::NoCallback {
public:
  bool progress(double) override { return true; }
  bool isCancelled() override { return true; }
};

// Turns a thrown message into a value that a test can compare. If the call returns normally, the
// placeholder text makes the comparison fail with a readable reason. Exceptions not derived from
// std::exception pass through.
std::string importerModelMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// Every live source has its entry under its id, and no entry is left over.
void expectInStep(const ImporterModel& model) {
  // Equal sizes plus a hit for each id make the match one to one: sizes alone would accept a wrong
  // key, lookups alone a leftover entry. ASSERT leaves just this helper, so the calling test goes
  // on after a failure here.
  const auto& entries = model.getProject().getSources();
  ASSERT_EQ(entries.size(), model.getSourceIds().size());
  for (const auto id : model.getSourceIds()) {
    EXPECT_EQ(entries.count(ImporterModel::sourceKey(id)), 1u) << ImporterModel::sourceKey(id);
  }
}

// Writes a translation into the fourth column, x in row 0 and y in row 1; the tests read the same
// cells back as (0, 3) and (1, 3).
tavri::ms::TransformMatrix importerModelShift(double x, double y) {
  tavri::ms::TransformMatrix transform;
  transform(0, 3) = x;
  transform(1, 3) = y;
  return transform;
}

TEST(ImporterModel, StartsEmptyAsAnHdf5ProjectOfItsOwnName) {
  ImporterModel model;
  EXPECT_TRUE(model.isEmpty());
  // The name counts when loading: further down, a file whose one project is called "other" is
  // refused.
  EXPECT_EQ(model.getProject().getName(), "tavri-lab-0");
  EXPECT_EQ(model.getStorageSettings().getType(), tavri::ms::importproject::StorageBuilderType::HDF5);
  // No project type has been set yet. Type 0 turns this into 3 and type 1 into 4, as the project
  // type test shows.
  EXPECT_EQ(model.getAllowedMassAxisTypes(), 0);
  EXPECT_EQ(model.spectraKind, 1);
}

TEST(ImporterModel, RemovingGivesTheSourceBackAndASecondRemovalFails) {
  ImporterModel model;
  auto created = tavri::test::memorySource("m", {100, 200});
  // Read before the move, after which the unique_ptr is empty. Comparing it with the id shows that
  // an id is the address of the source object.
  const auto* address = created.get();
  const auto id = model.addSource(std::move(created));
  EXPECT_EQ(id, address);
  EXPECT_EQ(model.getSourceName(id), "m");
  expectInStep(model);
  model.setSourceImageIndex(id, 2);

  auto back = model.removeSource(id);
  EXPECT_EQ(back.get(), address);
  EXPECT_TRUE(model.isEmpty());
  EXPECT_TRUE(model.getProject().getSources().empty());
  EXPECT_EQ(model.getSourceImageIndex(id), 2) << "the image index outlives the source";

  // The first source is still owned by `back`, so its address cannot be reused for this one. The
  // id removed again below is therefore certain to be stale and not by chance the id of the new
  // source.
  const auto other = model.addSource(tavri::test::memorySource("n", {100, 200}));
  EXPECT_EQ(importerModelMessage([&] { model.removeSource(id); }),
            "Source '" + ImporterModel::sourceKey(id) + "' has not been added before.");
  EXPECT_EQ(model.getSourceIds(), std::set<ImporterModel::SourceId>{other}) << "nothing changed";
  expectInStep(model);
}

TEST(ImporterModel, KeysAreTheIdsInDecimal) {
  // No Source lives at this address, so the pointer must not be dereferenced; the key may depend
  // on the address alone. The number needs more than 32 bits, which shows that the key is not cut
  // short.
  const auto* id = reinterpret_cast<const tavri::ms::importer::Source*>(std::uintptr_t{1234567890123});
  EXPECT_EQ(ImporterModel::sourceKey(id), "1234567890123");
}

TEST(ImporterModel, TransformsGoIntoTheImporterAndTheDescription) {
  ImporterModel model;
  const auto id = model.addSource(tavri::test::memorySource("m", {100, 200}));
  // One call has to reach two places. The test reads x from the live source and y from the
  // project's entry, so an update left out in either shows up.
  model.setSourceTransform(id, importerModelShift(5, 7));
  EXPECT_EQ(model.getSourceTransform(id)(0, 3), 5);
  EXPECT_EQ(model.getProject().getSource(ImporterModel::sourceKey(id)).getTransform()(1, 3), 7);
  EXPECT_FALSE(model.getSourceImageIndex(id).has_value());
}

TEST(ImporterModel, ClearingDropsSourcesDescriptionsAndImageIndexes) {
  ImporterModel model;
  const auto id = model.addSource(tavri::test::memorySource("m", {100, 200}));
  model.setSourceImageIndex(id, 1);
  // Unlike removeSource, after which the image index is still found, clearing has to drop the
  // index as well.
  model.clearSources();
  EXPECT_TRUE(model.isEmpty());
  EXPECT_TRUE(model.getProject().getSources().empty());
  EXPECT_FALSE(model.getSourceImageIndex(id).has_value());
}

TEST(ImporterModel, ProjectTypeDecidesTheAllowedAxesAndFtTurnsBaselineRemovalOff) {
  ImporterModel model;
  QSignalSpy changes(&model, &ImporterModel::projectTypeChanged);
  // Set before a project type is chosen, so that the same value can be seen to survive the change
  // to type 0 and to be cleared by type 1.
  model.getBaselineRemoval().setType(BaselineRemovalType::TopHat);

  model.setProjectType(0);
  EXPECT_TRUE(model.isTofProject());
  EXPECT_EQ(model.getAllowedMassAxisTypes(), 3);  // Constant 1 | Linear 2
  EXPECT_EQ(model.getBaselineRemoval().getType(), BaselineRemovalType::TopHat);

  model.setProjectType(1);
  EXPECT_TRUE(model.isFtProject());
  EXPECT_EQ(model.getAllowedMassAxisTypes(), 4);  // Square
  EXPECT_EQ(model.getBaselineRemoval().getType(), BaselineRemovalType::None);

  model.setProjectType(0);
  EXPECT_EQ(model.getBaselineRemoval().getType(), BaselineRemovalType::None) << "TOF restores nothing";

  // Type 7 is neither TOF nor FT. The 3 expected for the axes is what the preceding change to type
  // 0 left behind, not a value belonging to 7.
  model.setProjectType(7);
  EXPECT_EQ(model.getProjectType(), 7);
  EXPECT_FALSE(model.isTofProject());
  EXPECT_FALSE(model.isFtProject());
  EXPECT_EQ(model.getAllowedMassAxisTypes(), 3) << "an unknown type keeps the allowed axes";
  // One signal for each setProjectType call (0, 1, 0, 7), the unknown type included.
  EXPECT_EQ(changes.count(), 4);
}

TEST(ImporterModel, AutoRebinningWithoutSourcesIsTicPreserving) {
  ImporterModel model;
  EXPECT_EQ(model.getStorageSettings().getRebinningType(), RebinningType::Auto);
  // The settings hold the choice Auto, while the effective type is what that choice comes to for
  // the present sources.
  EXPECT_EQ(model.getEffectiveRebinningType(), RebinningType::TicPreserving);
}

TEST(ImporterModel, AutoRebinningResolvesIdenticalAxesToNoneOnlyWhileAuto) {
  ImporterModel model;
  model.addSource(tavri::test::memorySource("a", {100, 150, 200}));
  model.addSource(tavri::test::memorySource("b", {100, 150, 200}));
  model.setAutoRebinning(true);
  EXPECT_EQ(model.getStorageSettings().getRebinningType(), RebinningType::Auto);
  EXPECT_EQ(model.getEffectiveRebinningType(), RebinningType::None);
  // The sources stay the same between the two checks and just the switch changes, so the different
  // result comes from the switch and not from the axes.
  model.setAutoRebinning(false);
  EXPECT_EQ(model.getEffectiveRebinningType(), RebinningType::TicPreserving) << "fixed: identical axes resampled";
}

TEST(ImporterModel, CommonAxisIsTheOverlapOfTheSources) {
  ImporterModel model;
  // Both axes step by 100 / 100 = 1. The common range runs from the larger minimum, max(100, 150)
  // = 150, to the smaller maximum, min(200, 250) = 200.
  model.addSource(tavri::test::memorySource("a", tavri::test::evenAxis(100, 200, 101)));
  model.addSource(tavri::test::memorySource("b", tavri::test::evenAxis(150, 250, 101)));
  model.updateCommonMassAxis();
  EXPECT_EQ(model.getMassAxisDefinition().getMinMz(), 150);
  EXPECT_EQ(model.getMassAxisDefinition().getMaxMz(), 200);
  EXPECT_GT(model.getMassAxisDefinition().getDataPoints(), 0u);

  ImporterModel disjoint;
  // Here the larger minimum, 300, lies above the smaller maximum, 110, so no range is left and the
  // update throws.
  disjoint.addSource(tavri::test::memorySource("a", {100, 110}));
  disjoint.addSource(tavri::test::memorySource("b", {300, 310}));
  EXPECT_EQ(importerModelMessage([&] { disjoint.updateCommonMassAxis(); }), "Disjoint mass axes detected");
}

TEST(ImporterModel, WithoutRebinningTheCommonAxisHasTheFirstSourcesValueCount) {
  ImporterModel model;
  model.addSource(tavri::test::memorySource("a", {100, 120, 150, 200}));
  model.addSource(tavri::test::memorySource("b", {100, 120, 150, 200}));
  model.updateCommonMassAxis();  // Auto with identical axes: None
  EXPECT_EQ(model.getMassAxisDefinition().getDataPoints(), 4u);
}

TEST(ImporterModel, SummariesListEachSourceInIdOrder) {
  ImporterModel model;
  auto plain = tavri::test::memorySource("plain", {100, 200}, 3);
  auto pictured = tavri::test::memorySource("pictured", {100, 200}, 2);
  pictured->withMetaValue("Source/Description", "Memory");
  // The images have no data and default transforms; the summary needs their names alone, joined in
  // the order they were added.
  pictured->addOpticalImage(tavri::ms::importer::SourceOpticalImage("left", tavri::ms::TransformMatrix(), {}));
  pictured->addOpticalImage(tavri::ms::importer::SourceOpticalImage("right", tavri::ms::TransformMatrix(), {}));
  const auto plainId = model.addSource(std::move(plain));
  const auto picturedId = model.addSource(std::move(pictured));

  // Without a "Source/Description" value the type line is just its label, and without images the
  // last line says "None".
  const QStringList plainLines{"plain", "Filename: memory", "Type: ", "Number of spectra: 3", "Images: None"};
  const QStringList picturedLines{"pictured", "Filename: memory", "Type: Memory", "Number of spectra: 2",
                                  "Images: left, right"};
  const auto summaries = model.getSourceSummaries();
  ASSERT_EQ(summaries.size(), 2u);
  // Ids are addresses, so the order of the two addSource calls does not tell which summary comes
  // first. The expected positions are worked out from the ids instead.
  const bool plainFirst = plainId < picturedId;
  EXPECT_EQ(summaries[plainFirst ? 0 : 1], plainLines);
  EXPECT_EQ(summaries[plainFirst ? 1 : 0], picturedLines);
}

TEST(ImporterModel, LoadingAFileOfOtherProjectsFailsNamingBoth) {
  tavri::test::TempDir dir;
  tavri::ms::importproject::ImportProjectFile file;
  // The file is a well-formed project file; what makes the load fail is the name of the project in
  // it.
  file.addProject(tavri::ms::importproject::ImportProject("other", dir.path()));
  const std::string path = dir.file("other.tvp");
  file.save(path);

  ImporterModel model;
  const std::string text = importerModelMessage([&] { model.loadProject(QString::fromStdString(path)); });
  EXPECT_THAT(text, StartsWith("File " + path));
  EXPECT_THAT(text, HasSubstr("is not a valid Tavri Lab import project"));
  EXPECT_THAT(text, HasSubstr("File " + path + " does not contain a Tavri Lab import project."));
  EXPECT_EQ(model.getProject().getName(), "tavri-lab-0");
}

TEST(ImporterModel, LoadErrorsAreEscapedForTheRichTextBox) {
  tavri::test::TempDir dir;
  // The file is not created: the load has to fail, and the angle brackets in the name have to
  // arrive escaped in the message.
  const std::string path = dir.file("a<b>.tvp");
  ImporterModel model;
  const std::string text = importerModelMessage([&] { model.loadProject(QString::fromStdString(path)); });
  EXPECT_THAT(text, StartsWith("File " + dir.file("a&lt;b&gt;.tvp") + " is not a valid Tavri Lab import project:"
                               "<br/><b>Reason</b>: <b>"));
  EXPECT_THAT(text, testing::Not(HasSubstr("a<b>")));
}

TEST(ImporterModel, SavedProjectLoadsWithItsSourcesUnderNewIdsAndTheirTransforms) {
  tavri::test::TempDir dir;
  const std::string path = dir.file("saved.tvp");
  {
    // The block ends this model before the second one loads, so whatever the loaded model knows
    // comes from the files.
    ImporterModel model;
    model.setProjectType(0);
    const auto a = model.addSource(tavri::test::openFixtureImzml(dir.path(), "A"));
    model.addSource(tavri::test::openFixtureImzml(dir.path(), "B"));
    model.setSourceTransform(a, importerModelShift(300, -40));
    model.getBaselineRemoval().setType(BaselineRemovalType::Convolution);
    model.saveProject(QString::fromStdString(path));
  }

  tavri::test::ScriptedPrompts prompts;
  ImporterModel loaded;
  ASSERT_TRUE(loaded.loadProject(QString::fromStdString(path)));
  EXPECT_TRUE(prompts.boxes().empty());
  ASSERT_EQ(loaded.getSourceIds().size(), 2u);
  expectInStep(loaded);
  EXPECT_EQ(loaded.getBaselineRemoval().getType(), BaselineRemovalType::Convolution);
  // The ids are new after loading, so the moved source is recognised by its name. The counter
  // proves that the loop met it exactly once; without it, two sources called "B" would pass.
  int shifted = 0;
  for (const auto id : loaded.getSourceIds()) {
    const auto& transform = loaded.getSourceTransform(id);
    const auto& described = loaded.getProject().getSource(ImporterModel::sourceKey(id)).getTransform();
    EXPECT_EQ(described(0, 3), transform(0, 3));
    if (loaded.getSourceName(id) == "A") {
      EXPECT_EQ(transform(0, 3), 300);
      EXPECT_EQ(transform(1, 3), -40);
      ++shifted;
    } else {
      EXPECT_EQ(loaded.getSourceName(id), "B");
      EXPECT_EQ(transform(0, 3), 0);
    }
    EXPECT_EQ(loaded.getSpectrumIndices(id).size(), 6u);
  }
  EXPECT_EQ(shifted, 1);
}

TEST(ImporterModel, ALoadWhoseSourcesCannotBeOpenedKeepsTheSettingsWithoutSources) {
  tavri::test::TempDir dir;
  const std::string path = dir.file("lost.tvp");
  {
    ImporterModel model;
    model.addSource(tavri::test::openFixtureImzml(dir.path(), "A"));
    model.getBaselineRemoval().setType(BaselineRemovalType::TopHat);
    model.saveProject(QString::fromStdString(path));
  }
  // Deleted after saving, so the project file itself can still be read and fails just when its
  // source is opened.
  std::filesystem::remove(dir.file("A.imzML"));

  tavri::test::ScriptedPrompts prompts;

  prompts.answer(QMessageBox::Ok);
  ImporterModel loaded;
  // A source that cannot be opened gives false, whereas a file that is no valid project makes
  // loadProject throw.
  EXPECT_FALSE(loaded.loadProject(QString::fromStdString(path)));
  EXPECT_TRUE(loaded.isEmpty());
  EXPECT_TRUE(loaded.getProject().getSources().empty());
  EXPECT_EQ(loaded.getBaselineRemoval().getType(), BaselineRemovalType::TopHat);
  ASSERT_FALSE(prompts.boxes().empty()) << "the progress dialog tells why";
}

TEST(ImporterModel, ACancelledRunBringsTheSourcesBackUnderFreshIds) {
  tavri::test::TempDir dir;
  ImporterModel model;
  const auto first = model.addSource(tavri::test::openFixtureImzml(dir.path(), "A"));
  model.setSourceTransform(first, importerModelShift(12, 0));
  const QString target = QString::fromStdString(dir.file("out.tvl"));

  ImporterModelCancelled cancelled;
  EXPECT_EQ(model.runImport(target, cancelled), nullptr);
  ASSERT_EQ(model.getSourceIds().size(), 1u);
  expectInStep(model);
  // The earlier id may no longer belong to a live source after the run, so the source is looked up
  // afresh and recognised by its name and transform.
  const auto again = *model.getSourceIds().begin();
  EXPECT_EQ(model.getSourceName(again), "A");
  EXPECT_EQ(model.getSourceTransform(again)(0, 3), 12);
  EXPECT_FALSE(std::filesystem::exists(target.toStdString()));
  EXPECT_FALSE(std::filesystem::exists(target.toStdString() + ".tmp"));
}

TEST(ImporterModel, ASuccessfulRunWritesTheTargetAndLeavesNoLiveSources) {
  tavri::test::TempDir dir;
  ImporterModel model;
  model.setProjectType(0);
  model.addSource(tavri::test::openFixtureImzml(dir.path(), "A"));
  const QString target = QString::fromStdString(dir.file("out.tvl"));
  tavri::NoCallback quiet;
  auto storage = model.runImport(target, quiet);
  ASSERT_NE(storage, nullptr);
  EXPECT_TRUE(model.isEmpty());
  EXPECT_EQ(model.getStorageSettings().getFileName(), target.toStdString());
  // Released before the file is looked for, so the check sees what remains on disk once the
  // returned storage is gone.
  storage.reset();
  EXPECT_TRUE(std::filesystem::exists(target.toStdString()));
}

TEST(ImporterModel, CompressionIsRecommendedForSparseSpectra) {
  ImporterModel none;
  // With no sources there are no intensities to judge; the question still has to be answered, with
  // no.
  EXPECT_FALSE(none.isCompressionRecommended());

  tavri::test::TempDir dir;
  ImporterModel sparse;  // fixture A: two of five intensities are 0
  sparse.addSource(tavri::test::openFixtureImzml(dir.path(), "A"));
  EXPECT_TRUE(sparse.isCompressionRecommended());

  ImporterModel dense;
  // A memory source has intensities of 1 + index, so this single spectrum holds three ones and no
  // zero.
  dense.addSource(tavri::test::memorySource("m", {100, 150, 200}));
  EXPECT_FALSE(dense.isCompressionRecommended());
}

}  // namespace
