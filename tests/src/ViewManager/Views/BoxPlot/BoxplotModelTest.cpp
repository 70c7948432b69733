/*
 * Checks the box plot's model without a widget: which entries it keeps for the shown images and
 * regions, what each computes, and when it reports a change. The fixture's helpers put images and
 * regions into the shared project model; a BoxplotModel built on it takes up what is already there
 * and follows later changes through notifications. Statistics come on demand: computeStatistics()
 * has to succeed before an entry's values are read, and some changes make the entry invalid again
 * while others leave its values standing. Signal spies are set up after the preparation, so they
 * count only the step under test.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotModel.h"

#include <QSignalSpy>

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpotList.h"
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotProject.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::BoxplotProject;

using BoxplotPoints = std::vector<std::pair<std::uint64_t, double>>;

// Counts through the enumerators as plain integers, so they have to stay consecutive. The values
// come out as minimum, the three quartiles and maximum, the order in which the expected lists are
// written.
std::vector<double> boxplotStatistics(const BoxplotEntry& entry) {
  std::vector<double> values;
  for (int which = BOXPLOT_MINIMUM; which <= BOXPLOT_MAXIMUM; ++which) values.push_back(entry.getStatistic(which));
  return values;
}

// Pairs of image index and region index in the model's own order, so a comparison with ElementsAre
// checks the order of the entries too.
std::vector<std::pair<std::int64_t, std::int64_t>> boxplotIndices(const BoxplotModel& model) {
  std::vector<std::pair<std::int64_t, std::int64_t>> indices;
  for (const BoxplotEntry* entry : model.getEntries()) indices.emplace_back(entry->getMzImageIndex(), entry->getRegionIndex());
  return indices;
}

class BoxplotModelTest : public BoxplotProject {};

struct BoxplotStatisticsCase {
  // Serves as the region's name and as the suffix of the test's name, so it has to be unique and
  // made of letters and digits only.
  const char* name;
  double mz;
  std::vector<std::uint64_t> spots;
  std::vector<double> expected;  // minimum, quartiles, maximum
};

// The fixture already brings testing::Test along; WithParamInterface adds just the parameter,
// where TestWithParam would bring in a second Test base.
class BoxplotModelStatistics : public BoxplotModelTest, public testing::WithParamInterface<BoxplotStatisticsCase> {};

// Quartiles are values picked from the sorted points, never interpolated, so exact comparison is
// right. For the spots 0, 2, 4, 10 the sorted values are 1, 3, 10, 100; the positions 0, 1, 2 give
// 1, 3, 10 between the minimum 1 and the maximum 100.
TEST_P(BoxplotModelStatistics, TakesTheSortedPointsAtTheTruncatedPositions) {
  const auto& c = GetParam();
  showImage(c.mz);
  showRegion(storage_->getRootRegion()->createSubRegion(c.name, tavri::ms::SpotList(c.spots)));
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  ASSERT_EQ(model.getEntries().size(), 1u);
  BoxplotEntry& entry = *model.getEntries()[0];
  ASSERT_TRUE(entry.computeStatistics());
  EXPECT_EQ(boxplotStatistics(entry), c.expected);
  // The five statistics have the indices 0 to 4; one step outside on either side yields 0.
  EXPECT_EQ(entry.getStatistic(5), 0);
  EXPECT_EQ(entry.getStatistic(-1), 0);
}

// m/z 200 holds 1, 2, 3, 4, 100 on spots 0 to 4 and 10 elsewhere; m/z 100 holds k + 1.
// Five points: positions ⌊0.25·4⌋ = 1, 2, 3; four: ⌊0.75⌋ = 0, ⌊1.5⌋ = 1, ⌊2.25⌋ = 2.
INSTANTIATE_TEST_SUITE_P(
    BoxplotModel, BoxplotModelStatistics,
    testing::Values(BoxplotStatisticsCase{"fivePoints", 200, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 100}},
                    BoxplotStatisticsCase{"fourPoints", 200, {0, 1, 2, 3}, {1, 1, 2, 3, 4}},
                    BoxplotStatisticsCase{"onePoint", 100, {55}, {56, 56, 56, 56, 56}},
                    BoxplotStatisticsCase{"equalIntensities", 200, {5, 6, 7, 8, 9, 15}, {10, 10, 10, 10, 10}},
                    // The walk over the spots meets 1, 3, 100, 10: the sort puts 100 last.
                    BoxplotStatisticsCase{"sortedByIntensity", 200, {0, 2, 4, 10}, {1, 1, 3, 10, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxplotModelTest, TheQuantilesSplitThePointsWithoutANewSort) {
  showImage(200);
  showRegion(five_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  BoxplotEntry& entry = *model.getEntries().at(0);
  ASSERT_TRUE(entry.computeStatistics());
  // ⌊4 · 0.99⌋ = 3: the value 4; only 100 lies above it.
  EXPECT_EQ(entry.getLowerQuantileValue(), 1);
  EXPECT_EQ(entry.getUpperQuantileValue(), 4);
  // Each pair is a spot and its intensity: spot 4 holds 100.
  EXPECT_EQ(entry.getOutsidePoints(), (BoxplotPoints{{4, 100}}));
  // The bounds belong to the inside: 1 and 4 are the quantile values themselves.
  EXPECT_EQ(entry.getInsidePoints(), (BoxplotPoints{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));

  QSignalSpy changed(&model, &BoxplotModel::changed);
  model.setQuantiles(0.25, 0.75);
  EXPECT_EQ(changed.count(), 1);
  // Still valid without another computeStatistics(): only the split between inside and outside
  // moves, while the quartiles checked below stay as they were.
  EXPECT_TRUE(entry.isValid());
  // ⌊4 · 0.25⌋ = 1 and ⌊4 · 0.75⌋ = 3: the values 2 and 4.
  EXPECT_EQ(entry.getOutsidePoints(), (BoxplotPoints{{0, 1}, {4, 100}}));
  EXPECT_EQ(entry.getInsidePoints(), (BoxplotPoints{{1, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(boxplotStatistics(entry), (std::vector<double>{1, 2, 3, 4, 100}));
  // Positions 0 and 4 are the extremes 1 and 100, and as bounds count as inside, nothing is left
  // over.
  model.setQuantiles(0, 1);
  EXPECT_THAT(entry.getOutsidePoints(), IsEmpty());
  EXPECT_EQ(entry.getInsidePoints().size(), 5u);
}

TEST_F(BoxplotModelTest, NewIntensitiesAndANewSpectraGroupComputeAgain) {
  MzImageModel* image = showImage(200);
  showRegion(five_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  BoxplotEntry& entry = *model.getEntries().at(0);
  ASSERT_TRUE(entry.computeStatistics());
  QSignalSpy changed(&model, &BoxplotModel::changed);
  image->reloadData();
  // Reloading only marks the entry; the values are computed again when asked for. The entry object
  // itself stays, so the reference remains usable, even after the spectra group is taken away
  // below.
  EXPECT_FALSE(entry.isValid());
  EXPECT_EQ(changed.count(), 1);
  ASSERT_TRUE(entry.computeStatistics());
  model_.getSpectraGroupModel().setSpectraGroup(nullptr);
  EXPECT_FALSE(entry.isValid());
  EXPECT_FALSE(entry.computeStatistics());
}

TEST_F(BoxplotModelTest, WithoutImageOrRegionThereIsNoEntryButEveryChangeIsTold) {
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  QSignalSpy changed(&model, &BoxplotModel::changed);
  showRegion(a_);
  // The spectra group's first image exists but shows no interval: one entry that cannot be computed.
  ASSERT_EQ(model.getEntries().size(), 1u);
  EXPECT_FALSE(model.getEntries()[0]->computeStatistics());
  model_.getSpectraGroupModel().getMzImageModels().removeAt(0);
  EXPECT_THAT(model.getEntries(), IsEmpty());
  // How many signals the removal sends is left open; only an increase over this count matters for
  // the region added next.
  const int before = changed.count();
  EXPECT_GT(before, 0);
  showRegion(b_);
  EXPECT_THAT(model.getEntries(), IsEmpty());
  EXPECT_GT(changed.count(), before);
}

TEST_F(BoxplotModelTest, ASecondRegionAddsOneEntryPerImageWithItsIndex) {
  showImage(100);
  showImage(200);
  showImage(300);
  showRegion(a_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  showRegion(b_);
  // Images run fastest within a region, and the new region's entries are appended: with three
  // images, region r and image i stand at position 3r + i, so B takes 3 to 5.
  EXPECT_THAT(boxplotIndices(model), ElementsAre(std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(2, 0),
                                                 std::make_pair(0, 1), std::make_pair(1, 1), std::make_pair(2, 1)));
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(model.getEntries()[i]->getRegionName(), "B");
}

TEST_F(BoxplotModelTest, MovingAnImageRenumbersItsEntries) {
  MzImageModel* first = showImage(100);
  showImage(200);
  MzImageModel* third = showImage(300);
  showRegion(a_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  QSignalSpy changed(&model, &BoxplotModel::changed);
  model_.getSpectraGroupModel().getMzImageModels().swap(0, 2);
  EXPECT_EQ(changed.count(), 1);
  // Entries are looked up by their image, not by position: the swap has to change the indices they
  // report, whatever their order in the list.
  for (const BoxplotEntry* entry : model.getEntries()) {
    if (entry->getMzImageModel() == first) {
      EXPECT_EQ(entry->getMzImageIndex(), 2);
    }
    if (entry->getMzImageModel() == third) {
      EXPECT_EQ(entry->getMzImageIndex(), 0);
    }
  }
}

TEST_F(BoxplotModelTest, HidingEveryImageThroughTheSpectraGroupTellsOnce) {
  MzImageModel* image = showImage(100);
  showImage(200);
  showRegion(a_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  QSignalSpy changed(&model, &BoxplotModel::changed);
  model_.getSpectraGroupModel().setVisible(false);
  // Two images are hidden, yet listeners hear of it once. The entries stay in the list and merely
  // refuse to compute.
  EXPECT_EQ(changed.count(), 1);
  for (BoxplotEntry* entry : model.getEntries()) EXPECT_FALSE(entry->computeStatistics());
  changed.clear();
  image->getTransparencyModel()->setVisible(true);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(BoxplotModelTest, ARegionWithoutSpotsInTheProjectComputesToFalse) {
  showImage(100);
  // The storage takes no spot beyond the project's: a region of none is the case that occurs.
  showRegion(storage_->getRootRegion()->createSubRegion("Empty", tavri::ms::SpotList()));
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  ASSERT_EQ(model.getEntries().size(), 1u);
  // canCompute() does not look at the number of spots, so a true here does not promise a result;
  // the return value of computeStatistics() decides.
  EXPECT_TRUE(model.getEntries()[0]->canCompute());
  EXPECT_FALSE(model.getEntries()[0]->computeStatistics());
}

TEST_F(BoxplotModelTest, ARenamedRegionIsToldWithoutComputingAgain) {
  showImage(100);
  showRegion(a_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  BoxplotEntry& entry = *model.getEntries().at(0);
  ASSERT_TRUE(entry.computeStatistics());
  QSignalSpy changed(&model, &BoxplotModel::changed);
  storage_->renameObject(*a_, tavri::ms::ObjectName("Left"));
  // At least one signal, as the exact number is not fixed. The intensities are untouched by a new
  // name, so the computed values stay valid.
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(entry.isValid());
  EXPECT_EQ(entry.getRegionName(), "Left");
}

TEST_F(BoxplotModelTest, RemovedModelsTakeTheirEntriesAlong) {
  showImage(100);
  MzImageModel* second = showImage(200);
  showRegion(a_);
  RegionModel* b = showRegion(b_);
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  QSignalSpy deleting(&model, &BoxplotModel::entriesAboutToBeDeleted);
  model_.getRegions().remove(b);
  // One signal per removal, not per entry: B's removal takes two of the four entries, one for each
  // image.
  EXPECT_EQ(deleting.count(), 1);
  EXPECT_THAT(boxplotIndices(model), ElementsAre(std::make_pair(0, 0), std::make_pair(1, 0)));
  model_.getSpectraGroupModel().getMzImageModels().remove(second);
  EXPECT_EQ(deleting.count(), 2);
  ASSERT_EQ(model.getEntries().size(), 1u);
  EXPECT_EQ(model.getEntries()[0]->getRegionName(), "A");
}

TEST_F(BoxplotModelTest, AnIndexBeyondTheListIsRefused) {
  BoxplotModel model(&model_, 0.0, 0.99, nullptr);
  // The fixture's project starts with a single image, so 7 lies beyond the list; no region is
  // shown, so for regions even 0 does.
  EXPECT_THAT([&] { model.onMzImageModelAdded(7); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("ModelList index out of bounds")));
  EXPECT_THAT([&] { model.onRegionImageModelAdded(0); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("ModelList index out of bounds")));
}

}  // namespace
