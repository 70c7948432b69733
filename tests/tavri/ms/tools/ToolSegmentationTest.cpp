/*
 * Clusters the spectra of a project whose left and right halves differ and checks that the stored
 * labels split it there. The fixture builds the project, its two regions and one object for each
 * clustering method, which the tools it makes then share. A tool clusters either the spectra of
 * single spots or one mean or skyline spectrum per region, and stores labels for the spots. The
 * helpers storedLabels(), expectHalvesSplit() and expectNothingStored() state the two possible
 * outcomes of a run. Progress steps, refusals and cancelling are covered as well.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/math/clustering/HierarchicalClustering.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolSegmentation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/tools/ToolsTestProject.h"

namespace tavri::ms::tools {
namespace {

using math::clustering::HierarchicalClustering;
using math::clustering::Kmeans;
using pipeline::IntervalProcessingMode;
using pipeline::SmoothingStrength;
using tavri::test::RecordingCallback;
using Interval = MzRange::Interval;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;

// The project has 24 spots, 12 in each half.
constexpr std::uint64_t kWidth = 6;
constexpr std::uint64_t kHeight = 4;

// The peaks of the two halves: m/z 102 on the left, 106 on the right.
const MzRange::Range kHalvesIntervals{Interval(101.5, 102.5), Interval(105.5, 106.5)};

class ToolSegmentationTest : public testing::Test {
protected:
  // The regions are stored in the project, so the storage has to be built first.
  void SetUp() override {
    storage_ = test::twoHalvesProject(kWidth, kHeight).build(dir_.file("halves.tvl"));
    left_ = test::addTestRegion(*storage_, "left", test::halfSpots(kWidth, kHeight, true));
    right_ = test::addTestRegion(*storage_, "right", test::halfSpots(kWidth, kHeight, false));
  }

  // Only the regions and the data source have to be given. The defaults are the two peak intervals
  // and no smoothing, with which the halves are easy to separate.
  std::unique_ptr<ToolSegmentation> kmeansTool(const Regions& regions, std::int32_t dataSource,
                                               const std::string& name = "Segmentation",
                                               const MzRange::Range& intervals = kHalvesIntervals,
                                               SmoothingStrength strength = SmoothingStrength::NONE) {
    return std::make_unique<ToolSegmentation>(storage_, storage_->getSpectraGroups(), nullptr, regions, intervals,
                                              name, kmeans_, IntervalProcessingMode::MAXIMUM, dataSource, strength);
  }
  std::unique_ptr<ToolSegmentation> hierarchicalTool(const Regions& regions, std::int32_t dataSource) {
    return std::make_unique<ToolSegmentation>(storage_, storage_->getSpectraGroups(), nullptr, regions,
                                              kHalvesIntervals, "Tree", hierarchical_,
                                              IntervalProcessingMode::MAXIMUM, dataSource, SmoothingStrength::NONE);
  }

  // The loaded labels of the run's result, checked to be the one stored object.
  std::shared_ptr<Labels> storedLabels(ToolSegmentation& tool) {
    // These checks use EXPECT because the ASSERT macros of gtest return without a value and don't
    // compile in a function that returns one. Callers therefore have to check for the null pointer
    // themselves. The project must hold exactly one set of labels, so this suits tests that store
    // once.
    EXPECT_EQ(tool.getCreatedObjects().size(), 1U);
    EXPECT_EQ(storage_->getLabels().size(), 1U);
    auto labels = std::dynamic_pointer_cast<Labels>(tool.getResult());
    EXPECT_TRUE(labels);
    if (!labels) return nullptr;
    EXPECT_EQ(tool.getCreatedObjects().front(), tool.getResult());
    labels->load();
    return labels;
  }

  // Every spot of a half carries one label, and the halves differ.
  void expectHalvesSplit(const Labels& labels) {
    // Spot 0 lies in the left half and spot 5 in the right. Which number a cluster gets is up to
    // the clustering, so labels are only compared with each other.
    const std::uint64_t leftLabel = labels.getLabel(0);
    const std::uint64_t rightLabel = labels.getLabel(kWidth - 1);
    EXPECT_NE(leftLabel, rightLabel);
    // Without this check, a left half that got no label at all could still pass as different from
    // the right.
    EXPECT_NE(leftLabel, Labels::kNoLabel);
    for (const std::uint64_t spot : test::halfSpots(kWidth, kHeight, true)) EXPECT_EQ(labels.getLabel(spot), leftLabel);
    for (const std::uint64_t spot : test::halfSpots(kWidth, kHeight, false)) {
      EXPECT_EQ(labels.getLabel(spot), rightLabel);
    }
  }

  // A run that stored nothing must show it in three places: the created objects, the result and
  // the project itself.
  void expectNothingStored(ToolSegmentation& tool) {
    EXPECT_TRUE(tool.getCreatedObjects().empty());
    EXPECT_FALSE(tool.getResult());
    EXPECT_TRUE(storage_->getLabels().empty());
  }

  ::tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<Region> left_;
  std::shared_ptr<Region> right_;
  // Two clusters, one for each half, with the Euclidean distance. Tests that run several tools
  // pass the same object to each of them.
  std::shared_ptr<Kmeans> kmeans_ = std::make_shared<Kmeans>(2, std::make_shared<math::metrics::l2Norm>(), nullptr);
  std::shared_ptr<HierarchicalClustering> hierarchical_ = std::make_shared<HierarchicalClustering>(64, 64, nullptr);
};

TEST_F(ToolSegmentationTest, KmeansOfAllSpotsSplitsTheHalvesInElevenSteps) {
  auto tool = kmeansTool({left_, right_}, ToolSegmentation::kSpectraOfSpots);
  MetaInformation info;
  info.setValue("Tool/Name", "Segmentation");
  tool->setMetaInformation(info);
  RecordingCallback callback;
  ASSERT_TRUE(tool->run(callback));
  EXPECT_TRUE(callback.errors_.empty());
  EXPECT_EQ(callback.finished_, 1);
  // The loader's steps 0 and 1 appear as 1 and 2; k-means reports within step 10.
  std::vector<std::string> own;
  // rfind with position 0 tests whether a line begins with the prefix. Lines of step 10 are
  // dropped except for its opening one, because the progress within k-means is not part of the
  // tool's own steps.
  std::copy_if(callback.steps_.begin(), callback.steps_.end(), std::back_inserter(own),
               [](const std::string& line) { return line.rfind("10/11 ", 0) != 0 || line == "10/11 Clustering"; });
  // Steps 3 to 9 are absent, since the spectra are loaded here without smoothing. The next test
  // shows steps 3 and 9 with smoothing.
  EXPECT_EQ(own, (std::vector<std::string>{"0/11 Collecting information", "1/11 Collecting information",
                                           "2/11 Loading spectra", "10/11 Clustering", "11/11 Storing result"}));
  const auto labels = storedLabels(*tool);
  ASSERT_TRUE(labels);
  // Interactive labels are expected only from hierarchical clustering of single spots.
  EXPECT_FALSE(std::dynamic_pointer_cast<InteractiveLabels>(labels));
  EXPECT_EQ(labels->getName().toString(), "Segmentation");
  EXPECT_EQ(labels->getMetaValue("Tool/Name"), "Segmentation");
  EXPECT_EQ(labels->getSpots().size(), kWidth * kHeight);
  expectHalvesSplit(*labels);
}

TEST_F(ToolSegmentationTest, SmoothedSpectraShowTheLoaderStepsOneToNine) {
  auto tool = kmeansTool({left_, right_}, ToolSegmentation::kSpectraOfSpots, "Smooth", kHalvesIntervals,
                         SmoothingStrength::WEAK);
  RecordingCallback callback;
  ASSERT_TRUE(tool->run(callback));
  // The numbers are one above the loader's own, because the tool's step 0 comes before them.
  EXPECT_THAT(callback.steps_, testing::Contains("9/11 De-Normalizing intensities"));
  EXPECT_THAT(callback.steps_, testing::Contains("3/11 Calculating neighborhood relations"));
  expectHalvesSplit(*storedLabels(*tool));
}

// A data source together with a clustering method. The name becomes part of the test name.
struct SegmentationSourceCase {
  const char* name;
  std::int32_t dataSource;
  bool hierarchical;
};

class ToolSegmentationSources : public ToolSegmentationTest,
                                public testing::WithParamInterface<SegmentationSourceCase> {};

TEST_P(ToolSegmentationSources, StoreTheLabelsOfTheirKindWithEverySpotInItsHalf) {
  const auto& c = GetParam();
  // The regions must start without a mean spectrum. Otherwise the check at the end would not show
  // that the run has stored one.
  ASSERT_FALSE(left_->getMeanSpectrum(nullptr));
  auto tool = c.hierarchical ? hierarchicalTool({left_, right_}, c.dataSource) : kmeansTool({left_, right_}, c.dataSource);
  RecordingCallback callback;
  ASSERT_TRUE(tool->run(callback));
  const auto labels = storedLabels(*tool);
  ASSERT_TRUE(labels);
  expectHalvesSplit(*labels);
  const bool interactive = static_cast<bool>(std::dynamic_pointer_cast<InteractiveLabels>(labels));
  EXPECT_EQ(interactive, c.hierarchical && c.dataSource == ToolSegmentation::kSpectraOfSpots);
  // Spots: 23 joins of 24 spots; regions: one join of the two halves, kept with the labels.
  const std::size_t joins = !c.hierarchical ? 0 : c.dataSource == ToolSegmentation::kSpectraOfSpots ? 23 : 1;
  EXPECT_EQ(labels->getMergeList().size(), joins);
  // The tree belongs to the labels only. The clustering object passed in stays empty and can be
  // used for another run.
  EXPECT_TRUE(hierarchical_->getMergeList().empty());
  if (c.dataSource != ToolSegmentation::kSpectraOfSpots) {
    // The missing mean spectra were computed and stored on the way.
    EXPECT_TRUE(left_->getMeanSpectrum(nullptr));
    // With spectra of regions, the loading is reported as step 9, not as step 2 as in the run over
    // single spots.
    EXPECT_THAT(callback.steps_, testing::Contains("9/11 Loading spectra"));
  }
}

// The sixth combination, k-means on the spectra of spots, is tested on its own above together with
// its steps.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolSegmentationSources,
    testing::Values(SegmentationSourceCase{"spotsHierarchical", ToolSegmentation::kSpectraOfSpots, true},
                    SegmentationSourceCase{"meanHierarchical", ToolSegmentation::kMeanSpectra, true},
                    SegmentationSourceCase{"skylineHierarchical", ToolSegmentation::kSkylineSpectra, true},
                    SegmentationSourceCase{"meanKmeans", ToolSegmentation::kMeanSpectra, false},
                    SegmentationSourceCase{"skylineKmeans", ToolSegmentation::kSkylineSpectra, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolSegmentationTest, OverlappingRegionsAreRefusedForMeanSpectraOnly) {
  // Shares spot 0 with the left region and spot 5 with the right one. One label per region would
  // leave these two spots with two labels each.
  const auto both = test::addTestRegion(*storage_, "both", {0, 5});
  for (const std::int32_t source : {ToolSegmentation::kMeanSpectra, ToolSegmentation::kSkylineSpectra}) {
    auto tool = kmeansTool({left_, right_, both}, source);
    RecordingCallback callback;
    EXPECT_FALSE(tool->run(callback));
    EXPECT_EQ(callback.errors_, std::vector<std::string>{"MeanSpectra are not from disjoint Regions"});
    EXPECT_EQ(callback.finished_, 0);
    // The storage is shared by both rounds of the loop, so it has to be empty after each one.
    expectNothingStored(*tool);
  }
  // Spectra of spots: a spot in two regions is one observation.
  auto tool = kmeansTool({left_, both}, ToolSegmentation::kSpectraOfSpots);
  RecordingCallback callback;
  ASSERT_TRUE(tool->run(callback));
  // The left half has 12 spots and the other region adds only spot 5, which makes 13. Counting
  // spot 0 twice would give 14.
  EXPECT_EQ(storedLabels(*tool)->getSpots().size(), kWidth * kHeight / 2 + 1);
}

TEST_F(ToolSegmentationTest, IntervalOutsideTheAxisFailsForSpotsButShortensMeanSpectra) {
  // The first two intervals hold the peaks that separate the halves. The third lies beyond the
  // axis and has no data.
  const MzRange::Range intervals{kHalvesIntervals[0], kHalvesIntervals[1], Interval(500, 600)};
  auto spots = kmeansTool({left_, right_}, ToolSegmentation::kSpectraOfSpots, "Spots", intervals);
  RecordingCallback spotsCallback;
  EXPECT_FALSE(spots->run(spotsCallback));
  EXPECT_EQ(spotsCallback.errors_, std::vector<std::string>{"No data for some of the intervals"});
  expectNothingStored(*spots);

  // The refused run has stored nothing, so the labels of this run are the only ones, as
  // storedLabels() requires. The interval without data is no error for mean spectra, and the two
  // remaining values per region still separate the halves.
  auto means = kmeansTool({left_, right_}, ToolSegmentation::kMeanSpectra, "Means", intervals);
  RecordingCallback meansCallback;
  ASSERT_TRUE(means->run(meansCallback));
  expectHalvesSplit(*storedLabels(*means));
}

TEST_F(ToolSegmentationTest, CancelledRunStoresNothing) {
  // Single spots and mean spectra are loaded in different ways, so the cancelling is tested for
  // both.
  for (const std::int32_t source : {ToolSegmentation::kSpectraOfSpots, ToolSegmentation::kMeanSpectra}) {
    auto tool = kmeansTool({left_, right_}, source);
    // Answers the first cancel query with true. The run returns false without any error, which
    // sets it apart from a refused one.
    RecordingCallback callback([](int) { return true; });
    EXPECT_FALSE(tool->run(callback));
    EXPECT_TRUE(callback.errors_.empty());
    EXPECT_EQ(callback.finished_, 0);
    expectNothingStored(*tool);
  }
}

TEST_F(ToolSegmentationTest, OwnChecksAndBlankNamesStoreNothing) {
  // The constructor accepts the unknown data source, and only run() reports it, as an error
  // through the callback.
  auto invalid = kmeansTool({left_, right_}, 3);
  RecordingCallback callback;
  EXPECT_FALSE(invalid->run(callback));
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"Invalid data source 3"});
  expectNothingStored(*invalid);

  auto blank = kmeansTool({left_, right_}, ToolSegmentation::kSpectraOfSpots, "  ");
  RecordingCallback blankCallback;
  // A name of blanks counts as empty and ends the run with an exception, so the caller gets no
  // return value. The check below shows that no labels remain from the attempt.
  EXPECT_THAT([&] { blank->run(blankCallback); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name (!name_.empty())")));
  expectNothingStored(*blank);
}

}  // namespace
}  // namespace tavri::ms::tools
