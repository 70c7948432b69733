/*
 * Runs the whole segmentation pipeline on a small project with one peak in each half of the image,
 * and checks what it stores and reports. A full run has to produce a peak list, an aligned peak
 * list and a label map in that order. The other tests stop the run during the alignment or refuse
 * it at the start, and look in the storage as well as in the created objects, since the two can
 * differ.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/tools/PipelineSegmentation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"

namespace tavri::ms::tools {
namespace {

using pipeline::IntervalProcessingMode;
using pipeline::SmoothingStrength;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;

// The noise-free two-peak project (peak at bin 500, m/z 1050, on the left; bin 1500, m/z 1150,
// on the right) with the halves of its first rows as regions.
class PipelineSegmentationTest : public testing::Test {
protected:
  // The initialisers depend on the order in which the members are declared: the directory supplies
  // the path for the storage, and the storage the regions.
  PipelineSegmentationTest()
      : storage_(tavri::test::twoPeakProject(dir_.file("segment.tvl"), 0.0F)),
        halves_(tavri::test::twoPeakHalves(*storage_, kSpots)) {}

  // Four rows only: the bisecting segmentation splits down to single spots, slow for all 400.
  static constexpr std::uint64_t kSpots = 80;

  PipelineSegmentation tool(const Regions& regions) {
    return PipelineSegmentation(storage_, nullptr, regions, "Run", Quantity(0.1, QuantityUnit::DALTON), 1,
                                IntervalProcessingMode::MAXIMUM, SmoothingStrength::NONE);
  }

  tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  Regions halves_;
};

TEST_F(PipelineSegmentationTest, StoresPeaksAlignedPeaksAndAMapThatSplitsTheHalves) {
  auto segmentation = tool(halves_);
  MetaInformation metaInformation;
  metaInformation.setValue("Tool/Name", "Pipeline Segmentation");
  segmentation.setMetaInformation(metaInformation);
  tavri::test::RecordingCallback log;
  ASSERT_TRUE(segmentation.run(log));
  EXPECT_TRUE(log.errors_.empty());
  EXPECT_EQ(log.finished_, 1);

  const auto& created = segmentation.getCreatedObjects();
  // Asserted rather than expected, because the lines below index the three objects.
  ASSERT_EQ(created.size(), 3u);
  EXPECT_EQ(created[0]->getName().toString(), "Run-Peaks");
  EXPECT_EQ(created[1]->getName().toString(), "Run-Aligned-Peaks");
  EXPECT_EQ(created[2]->getName().toString(), "Run-Segmentation Map");
  for (const auto& object : created) EXPECT_EQ(object->getMetaValue("Tool/Name"), "Pipeline Segmentation");

  const auto aligned = std::dynamic_pointer_cast<MzRange>(created[1]);
  ASSERT_TRUE(aligned);
  std::vector<std::pair<double, double>> bounds;
  for (const auto& interval : aligned->getIntervals()) bounds.emplace_back(interval.lower(), interval.upper());
  // Exact comparison works because the project has no noise: each aligned interval collapses to
  // the position of its peak.
  EXPECT_EQ(bounds, (std::vector<std::pair<double, double>>{{1050.0, 1050.0}, {1150.0, 1150.0}}));

  const auto map = std::dynamic_pointer_cast<InteractiveLabels>(created[2]);
  ASSERT_TRUE(map);
  // The labels are loaded before any is read.
  map->load();
  // Which number a segment receives is left open. Spots 0 and 10, the first of each half in the
  // first row, supply the labels that the other spots are compared with.
  const std::uint64_t leftLabel = map->getLabel(0);
  const std::uint64_t rightLabel = map->getLabel(10);
  EXPECT_NE(leftLabel, rightLabel);
  // Rows are 20 spots wide, so the remainder is the column: spot 25 is column 5 and belongs to the
  // left, spot 35 is column 15 and belongs to the right.
  for (std::uint64_t spot = 0; spot < kSpots; ++spot) {
    EXPECT_EQ(map->getLabel(spot), spot % 20 < 10 ? leftLabel : rightLabel) << spot;
  }

  std::vector<std::uint64_t> steps;
  for (const std::string& status : log.steps_) {
    // Splits a status such as "4/17 Running peak alignment" at the slash: the three characters
    // after it must be "17 ", and the text before it is the step, 4. The trailing blank rules out
    // a longer total such as 170.
    const std::size_t slash = status.find('/');
    EXPECT_EQ(status.substr(slash + 1, 3), "17 ") << status;
    steps.push_back(std::stoull(status.substr(0, slash)));
  }
  // The minimum and maximum below are dereferenced, so the list must not be empty.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(log.steps_.front(), "0/17 Running peak selection");
  EXPECT_THAT(log.steps_, testing::Contains("4/17 Running peak alignment"));
  EXPECT_EQ(*std::min_element(steps.begin(), steps.end()), 0u);
  EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), 17u);
}

// Peak selection has finished by the time the alignment is announced, so its list is already
// stored and stays there. The tool still reports no created objects after the failed run, which is
// why the storage is queried directly.
TEST_F(PipelineSegmentationTest, ACancelDuringTheAlignmentKeepsThePeakList) {
  auto segmentation = tool(halves_);
  // Cancels the run as soon as the alignment begins.
  tavri::test::RecordingCallback log([](const tavri::test::RecordingCallback::Report& report) {
    return report.kind == tavri::test::RecordingCallback::Kind::Status && report.text == "Running peak alignment";
  });
  log.setStayCancelled(true);
  EXPECT_FALSE(segmentation.run(log));
  EXPECT_TRUE(segmentation.getCreatedObjects().empty());
  const auto ranges = storage_->getMzRanges();
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges.front()->getName().toString(), "Run-Peaks");
  EXPECT_TRUE(storage_->getLabels().empty());
}

// The refusal must come before the peak selection, the first step that stores something. The
// matcher also demands that the message is the only error.
TEST_F(PipelineSegmentationTest, AnEmptyRegionListIsRefusedBeforeAnythingIsStored) {
  auto segmentation = tool({});
  tavri::test::RecordingCallback log;
  EXPECT_FALSE(segmentation.run(log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("No regions to segment"));
  EXPECT_TRUE(storage_->getMzRanges().empty());
  EXPECT_TRUE(segmentation.getCreatedObjects().empty());
}

}  // namespace
}  // namespace tavri::ms::tools
