/*
 * Checks how the classification pipeline picks training peaks, on a small stored project whose
 * class differences are known in advance. The fixture builds the spectra and the class regions,
 * tool() wraps them in a pipeline object, and each test calls one peak method directly and then
 * reads its return value, the created objects and the callback. Two methods are compared, one
 * ranking bins by ROC area and one by correlation, along with the threshold and per-class limit
 * both depend on. Created objects are read by position, with the merged peak list last.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/tools/PipelineClassification.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using TrainingGroups = PipelineClassification::Groups;
using TrainingPeakIndices = std::set<std::uint64_t>;

// The training-peak operations without the training run.
class PipelineClassificationTrainingPeaks : public PipelineClassification {
 public:
  using PipelineClassification::PipelineClassification;
  // The tests enter through the peak methods, so this override is not reached and its result has
  // no bearing on them.
  bool run(Callback&) override { return false; }
};

// 18 spots over seven bins (m/z 100 to 106), background 1 with peaks at bins 1, 3 and 5. Spots
// 0 to 5 (Tumor) have 20 at bin 1 and 5 at bin 5, spots 6 to 11 (Healthy) 10 and 10, spots 12
// to 17 (Border) 10 and 30; bin 3 is 10 in all of them but for a small rise with the spot.
class PipelineClassificationTest : public testing::Test {
 protected:
  // Spots are numbered in the order in which their spectra are pushed, and the regions below refer
  // to those numbers. Changing the class boundaries at 6 and 12 therefore means changing both
  // loops.
  PipelineClassificationTest() {
    std::vector<std::vector<float>> spectra;
    for (std::uint64_t s = 0; s < 18; ++s) {
      const float peak1 = s < 6 ? 20.0F : 10.0F;
      const float peak5 = s < 6 ? 5.0F : s < 12 ? 10.0F : 30.0F;
      // The remainder repeats every three spots, so each class of six holds 10.00, 10.01 and 10.02
      // twice. Bin 3 is then a peak with some variance but the same distribution in every class,
      // which gives an area of 0.5.
      spectra.push_back({1, peak1, 1, 10.0F + 0.01F * static_cast<float>(s % 3), 1, peak5, 1});
    }
    storage_ = tavri::test::buildProject(dir_.file("training.tvl"), {100, 101, 102, 103, 104, 105, 106}, spectra);
    const auto root = storage_->getRootRegion();
    // Each class consists of two regions of three spots, so a group has to be merged before it is
    // compared. For g = 1 these are spots 6 to 8 and 9 to 11. The position in groups_ matches the
    // number in the NameOfClass keys.
    for (std::uint64_t g = 0; g < 3; ++g) {
      groups_.push_back({storage_->addRegion(*root, ObjectName("G" + std::to_string(g) + "a"),
                                             {6 * g, 6 * g + 1, 6 * g + 2}, PolygonSet()),
                         storage_->addRegion(*root, ObjectName("G" + std::to_string(g) + "b"),
                                             {6 * g + 3, 6 * g + 4, 6 * g + 5}, PolygonSet())});
    }
  }

  // Gives every group an empty partner in the second list, so the two lists have equal length. The
  // default limit of 10 exceeds the three peaks of the spectra and so drops none.
  std::unique_ptr<PipelineClassificationTrainingPeaks> tool(const TrainingGroups& groups, std::uint64_t maxPeaks = 10) {
    auto made = std::make_unique<PipelineClassificationTrainingPeaks>(
        storage_, nullptr, 1, MzRange::Range(), groups, TrainingGroups(groups.size()),
        PipelineClassification::Regions(), nullptr, 0, 0.0, Quantity(0.5, QuantityUnit::DALTON),
        pipeline::IntervalProcessingMode::MAXIMUM, maxPeaks, nullptr, "Run");
    MetaInformation info;
    // The class names reappear in brackets in the names of the results, matched by group position.
    // With fewer than three groups the later names stay unused.
    info.setValue("NameOfClass0", "Tumor");
    info.setValue("NameOfClass1", "Healthy");
    info.setValue("NameOfClass2", "Border");
    info.setValue("Tool/Name", "Classification");
    made->setMetaInformation(info);
    return made;
  }
  static std::vector<std::string> names(const std::vector<std::shared_ptr<StorageObject>>& objects) {
    std::vector<std::string> out;
    for (const auto& object : objects) out.push_back(object->getName().toString());
    return out;
  }
  // The object must be a PeakList, since the result of the cast is used unchecked. Returning a set
  // makes comparisons independent of the order of the indices and of repeats.
  static TrainingPeakIndices indicesOf(const std::shared_ptr<StorageObject>& object) {
    const auto list = std::dynamic_pointer_cast<PeakList>(object);
    const auto indices = list->getIndices();
    return TrainingPeakIndices(indices.begin(), indices.end());
  }

  // Declared before the storage and the regions because members are destroyed in reverse order:
  // the directory has to outlive the file that is open in it.
  tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  TrainingGroups groups_;
};

// Two classes need only one comparison. If Tumor against Healthy has area a, the reverse has 1 -
// a, and both lie equally far from 0.5, so a second result would select the same bins.
TEST_F(PipelineClassificationTest, TwoClassesMakeOneDiscriminativeResult) {
  auto training = tool({groups_[0], groups_[1]});
  RecordingCallback callback;
  const MzRange::Range intervals = training->findDiscriminativePeaks(callback);
  const auto& created = training->getCreatedObjects();
  EXPECT_EQ(names(created),
            (std::vector<std::string>{"Run-Training-Peaks discriminative [Tumor]", "Run-Training-Peaks"}));
  // Tumor against Healthy: bin 1 higher (area 1), bin 5 lower (area 0), bin 3 mixed.
  EXPECT_EQ(indicesOf(created.back()), (TrainingPeakIndices{1, 5}));
  ASSERT_EQ(intervals.size(), 2U);
  // A selected peak becomes an interval of zero width at the position of its bin, here bin 1 at
  // m/z 101.
  EXPECT_EQ(intervals[0].lower(), 101.0);
  EXPECT_EQ(intervals[0].upper(), 101.0);
  EXPECT_EQ(intervals[1].lower(), 105.0);
  for (const auto& object : created) EXPECT_EQ(object->getMetaValue("Tool/Name"), "Classification");
  EXPECT_EQ(callback.statuses_.front(), "Creating PeakList");
}

// With three classes each one is compared with the other two together, so no result is the mirror
// of another. Healthy at bin 1 ties with the six Border spots and loses to the six Tumor spots: (6
// * 0.5 + 6 * 0) / 12 = 0.25, which is 0.25 away from 0.5 and above the limit of 0.1.
TEST_F(PipelineClassificationTest, ThreeClassesMakeThreeResultsAndOneList) {
  auto training = tool(groups_);
  RecordingCallback callback;
  training->findDiscriminativePeaks(callback);
  EXPECT_EQ(names(training->getCreatedObjects()),
            (std::vector<std::string>{"Run-Training-Peaks discriminative [Tumor]",
                                      "Run-Training-Peaks discriminative [Healthy]",
                                      "Run-Training-Peaks discriminative [Border]", "Run-Training-Peaks"}));
  // Healthy against the others gives bin 1 again (area 0.25) and nothing at bin 5, where it lies
  // between them (area 0.5); Border is highest at bin 5.
  EXPECT_EQ(indicesOf(training->getCreatedObjects().back()), (TrainingPeakIndices{1, 5}));
}

// Unlike the area, the correlation is stored for each class even when there are two. Tumor has r =
// 1 at bin 1 and r = -1 at bin 5, Healthy the reverse, so the merged list holds both bins.
TEST_F(PipelineClassificationTest, ColocalizedPeaksPerClass) {
  auto training = tool({groups_[0], groups_[1]});
  RecordingCallback callback;
  const MzRange::Range intervals = training->findColocalizedPeaks(callback);
  const auto& created = training->getCreatedObjects();
  EXPECT_EQ(names(created),
            (std::vector<std::string>{"Run-Training-Peaks colocalized [Tumor]",
                                      "Run-Training-Peaks colocalized [Healthy]", "Run-Training-Peaks"}));
  EXPECT_NE(std::dynamic_pointer_cast<CorrelationMzRange>(created.front()), nullptr);
  EXPECT_EQ(indicesOf(created.back()), (TrainingPeakIndices{1, 5}));
  EXPECT_EQ(intervals.size(), 2U);
}

TEST_F(PipelineClassificationTest, AFailedClassStoresNoPeakList) {
  // Two groups that cover each other: the ROC of the first refuses them.
  auto training = tool({groups_[0], {groups_[0][0]}});
  RecordingCallback callback;
  EXPECT_TRUE(training->findDiscriminativePeaks(callback).empty());
  EXPECT_TRUE(training->getCreatedObjects().empty());
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"The groups have subset relation. Groups must be disjoint."});
  // The storage is searched as well, because an empty list of created objects alone would not show
  // that no peak list was written.
  for (const auto& range : storage_->getMzRanges()) EXPECT_NE(range->getName().toString(), "Run-Training-Peaks");
}

// The score is already the distance that is compared with the threshold, not the raw area or
// coefficient. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct TrainingPeakSelectionCase {
  const char* name;
  double score;
  double threshold;
  bool selected;
};

class PipelineClassificationSelection : public PipelineClassificationTest,
                                        public testing::WithParamInterface<TrainingPeakSelectionCase> {};

// Only bin 1 gets a score, so it alone can pass. The case that sits exactly on its threshold is
// correlationFourTenths, 0.4 against 0.4; in double arithmetic 0.6 - 0.5 comes out slightly below
// 0.1.
TEST_P(PipelineClassificationSelection, KeepsScoresStrictlyAboveTheThreshold) {
  auto training = tool({groups_[0], groups_[1]});
  std::vector<double> scores(7, 0.0);
  scores[1] = GetParam().score;
  const TrainingPeakIndices selected = training->selectPeakIndices(groups_[0], scores, GetParam().threshold);
  EXPECT_EQ(selected.count(1) == 1, GetParam().selected);
}

// The discriminative score of an area a is |a - 0.5| against 0.1, the colocalized one |r|
// against 0.4.
INSTANTIATE_TEST_SUITE_P(Thresholds, PipelineClassificationSelection,
                         testing::Values(TrainingPeakSelectionCase{"areaSixTenths", std::abs(0.6 - 0.5), 0.1, false},
                                         TrainingPeakSelectionCase{"areaFourTenths", std::abs(0.4 - 0.5), 0.1, false},
                                         TrainingPeakSelectionCase{"areaAbove", std::abs(0.6001 - 0.5), 0.1, true},
                                         TrainingPeakSelectionCase{"correlationFourTenths", std::abs(-0.4), 0.4, false},
                                         TrainingPeakSelectionCase{"correlationAbove", 0.4001, 0.4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineClassificationTest, SelectionIsLimitedPerClass) {
  auto training = tool({groups_[0], groups_[1]}, 1);
  // All three scores exceed 0.1, so only the limit of 1 decides. Bin 3 wins by score although
  // group 0 is more intense at bin 1 (20 against about 10), which tells a ranking by score from
  // one by intensity.
  std::vector<double> scores{0, 0.7, 0, 0.9, 0, 0.8, 0};
  // Of the three peaks the largest score.
  EXPECT_EQ(training->selectPeakIndices(groups_[0], scores, 0.1), (TrainingPeakIndices{3}));
}

}  // namespace
}  // namespace tavri::ms::tools
