/*
 * Runs the segmentation pipeline dialog as a user would and checks what comes out of it. The first
 * test names the result, checks two regions, presses OK and waits for the scheduled task; it then
 * compares names, meta values and merge steps of the results with a pipeline it runs itself. The
 * second test presses OK with no region checked and expects the dialog to stay open without
 * scheduling a module task.
 */
#include "src/Modules/ModuleWfbPipeline.h"

#include <QComboBox>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/tools/PipelineSegmentation.h"
#include "tavri/NoCallback.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// The recorder exists before a dialog does, so no scheduled task escapes it. As members of the
// derived class, both are destroyed before the project of the base class, and the recorded tasks
// are released with them.
class ModuleWfbPipelineTest : public ModuleTestProject {
protected:
  ScriptedPrompts prompts_;
  TaskRecorder tasks_;
};

TEST_F(ModuleWfbPipelineTest, RunsTheWholePipelineOnTheCheckedRegions) {
  const auto root = storage_->getRootRegion();
  // Spots 0 to 2 and 10 to 12 are x = 0 to 2 in the rows 0 and 1, where the main peak is at m/z
  // 150; the other region has x = 7 to 9 in the same rows, with the peak at m/z 250.
  const auto left = root->createSubRegion("Left", ms::SpotList({0, 1, 2, 10, 11, 12}));
  const auto right = root->createSubRegion("Right", ms::SpotList({7, 8, 9, 17, 18, 19}));
  ModuleWfbPipeline dialog(&model_, nullptr);
  show(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Segmentation Pipeline");
  auto& smoothing = *dialog.findChild<QComboBox*>("smoothingBox");
  EXPECT_EQ(smoothing.currentText(), "Medium");
  EXPECT_TRUE(smoothing.isVisible() && smoothing.height() > 0);
  typeResultName(dialog, "Run");
  auto& tree = *dialog.findChild<RegionTreeWidget*>("regionTree");
  // Two small regions, one of each peak: the pipeline's divisive segmentation splits down to
  // single spots.
  checkRegion(tree, "Left");
  checkRegion(tree, "Right");
  pressOk(dialog);
  ASSERT_EQ(tasks_.scheduled().size(), 1u);
  const auto task = tasks_.scheduled().front();
  tasks_.waitFinished(task);
  EXPECT_THAT(prompts_.asked(), IsEmpty());

  // The pointer made by the cast ends with this statement; task keeps the object alive while
  // results is in use. Reading them is in order only after waitFinished, when the worker no longer
  // changes them.
  const auto& results = std::dynamic_pointer_cast<ModuleTask>(task)->getResults();
  std::vector<std::string> names;
  for (const auto& result : results) names.push_back(result->getName().toString());
  EXPECT_THAT(names, testing::ElementsAre("Run-Peaks", "Run-Aligned-Peaks", "Run-Segmentation Map"));
  int thresholds = 0;
  for (const auto& result : results) {
    const bool threshold = std::dynamic_pointer_cast<ms::ThresholdMzRange>(result) != nullptr;
    thresholds += threshold ? 1 : 0;
    EXPECT_EQ(result->getMetaValue("DataDescription"), threshold ? "Count" : "") << result->getName().toString();
    EXPECT_EQ(result->getMetaValue("Tool/Name"), "Segmentation Pipeline");
    EXPECT_EQ(result->getMetaValue("Tool/Parameters/Smoothing strength"), "Medium");
    // The regions from 1 on, in the order they were checked in the tree (its order).
    EXPECT_EQ(result->getMetaValue("Tool/Input Data/RegionHashes/1"),
              result->getMetaValue("Tool/Input Data/1") == left->getId() ? left->getHash() : right->getHash());
    EXPECT_EQ(result->getMetaValue("Tool/Input Data/RegionHashes/2"),
              result->getMetaValue("Tool/Input Data/2") == left->getId() ? left->getHash() : right->getHash());
    std::set<std::string> inputs{result->getMetaValue("Tool/Input Data/1"), result->getMetaValue("Tool/Input Data/2")};
    // Being a set, it accepts either order but fails if one region was recorded twice: the set
    // would then have one element.
    EXPECT_EQ(inputs, (std::set<std::string>{left->getId(), right->getId()}));
  }
  EXPECT_EQ(thresholds, 1) << "the peak counts";
  const auto map = std::dynamic_pointer_cast<ms::Labels>(results.back());
  ASSERT_TRUE(map);

  // "Medium" is strength 2: the pipeline run with it merges the spots as the task did, and
  // without smoothing otherwise.
  using Merges = std::vector<std::tuple<std::size_t, std::size_t, float>>;
  auto mergesOf = [&](const ms::StorageObjectPtr& labels) {
    // The tuples are compared exactly, heights included, so two runs are equal only if they give
    // the same floats in the same order.
    Merges merges;
    for (const auto& step : storage_->getMergeList(*std::dynamic_pointer_cast<ms::Labels>(labels))) {
      merges.emplace_back(step.first, step.second, step.height);
    }
    return merges;
  };
  auto mergesWith = [&](ms::pipeline::SmoothingStrength strength, const std::string& name) {
    // Regions, interval width and processing mode are those of the dialog's run, so the strength
    // is what sets the two calls below apart. It runs in the test's own thread, after the task has
    // ended.
    ms::tools::PipelineSegmentation pipeline(storage_, nullptr, {left, right}, name, model_.getIntervalWidth(), 1,
                                             model_.getIntervalProcessingMode(), strength);
    NoCallback quiet;
    EXPECT_TRUE(pipeline.run(quiet));
    return mergesOf(pipeline.getCreatedObjects().back());
  };
  const auto merges = mergesOf(map);
  // Two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(merges.empty());
  EXPECT_EQ(mergesWith(ms::pipeline::SmoothingStrength::MEDIUM, "Medium"), merges);
  EXPECT_NE(mergesWith(ms::pipeline::SmoothingStrength::NONE, "None"), merges);
}

TEST_F(ModuleWfbPipelineTest, WithoutARegionTheTreeIsFramedAndNothingRuns) {
  ModuleWfbPipeline dialog(&model_, nullptr);
  show(dialog);
  typeResultName(dialog, "Run");
  pressOk(dialog);
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  // Only the start of the style is compared, which leaves the frame's width and colour open.
  EXPECT_TRUE(dialog.findChild<RegionTreeWidget*>("regionTree")->styleSheet().startsWith("#regionTree {border-style: solid;"));
  EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace tavri::test
