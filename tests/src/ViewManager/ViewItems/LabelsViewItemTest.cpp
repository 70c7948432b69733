/*
 * Checks how a labels item turns the classes of a labels model into a colour table, a coloured
 * stack image and 3-D surfaces. The fixture builds a small project file, gives its labels to the
 * model and then makes the item from it. The tests change the model, not the item, and read back
 * what the item shows, so they depend on the item following the model's signals. A class is read
 * through table entry class + 1, since entry 0 is the transparent one.
 */
#include "src/ViewManager/ViewItems/LabelsViewItem.h"

#include <QSignalSpy>
#include <vtkColorTransferFunction.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkProp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/LabelsModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/RegistrationSection.h"
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::test::entryNear;
using tavri::test::tableEntry;

constexpr std::uint64_t kLabelsItemNoLabel = tavri::ms::Labels::kNoLabel;

// Not derived from testing::Test, so that the plain tests and the parameterised ones can each add
// their own gtest base without inheriting Test twice.
class LabelsViewItemFixture {
protected:
  // Spot k at pixel (k % columns, k / columns) of a raster of 10 µm pixels; labels over the
  // first labels.size() spots.
  LabelsModel& show(const std::vector<std::uint64_t>& labels, std::uint64_t spotCount, std::uint64_t columns,
                    bool threeD = false) {
    // The cache is one instance for the whole process, so data from an earlier test's project has
    // to go before the next project is built.
    ViewDataCache::instance().clear();
    std::vector<tavri::test::SpotPlace> places;
    std::vector<std::uint64_t> all;
    for (std::uint64_t k = 0; k < spotCount; ++k) {
      // With 3 columns, spot 5 lands at pixel (2, 1).
      places.push_back({0, k % columns, k / columns});
      all.push_back(k);
    }
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100},
                                                  std::vector<std::vector<float>>(spotCount, {1}), places, {raster}));
    auto storage = model_.getStorage();
    if (threeD) {
      // The registration goes into the storage directly, so the model is told to update its
      // registrations before the item is made.
      storage->addRegistration({{all, tavri::ms::TransformMatrix()}}, tavri::ms::ObjectName("3D"));
      model_.updateRegistrations();
    }
    // Needs labels.size() <= spotCount, or the range runs past the end. A shorter list leaves the
    // last spots out of the labels, which differs from giving them kNoLabel.
    const std::vector<std::uint64_t> labelled(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(labels.size()));
    model_.getLabelsModel().setLabels(storage->addLabels(tavri::ms::ObjectName("Seg"), labels, labelled));
    // Made last, so the item starts from a model that already holds its labels and registration.
    item_ = std::make_unique<LabelsViewItem>(&model_.getLabelsModel(), threeD, &model_);
    return model_.getLabelsModel();
  }

  // The alpha the stack image shows at a spot's pixel (the image has a border of two pixels).
  int shownAlpha(int x, int y) {
    // Spot (1, 0) is read at voxel (3, 2); byte 3 of the RGBA voxel is its alpha. With an empty
    // stack group, at(0) throws and the test fails.
    auto* image = vtkImageActor::SafeDownCast(item_->getProps(AbstractViewItem::STACK).props.at(0))->GetInput();
    return static_cast<unsigned char*>(image->GetScalarPointer(x + 2, y + 2, 0))[3];
  }

  // Plain pointers that own nothing: comparing two of these lists tells whether the item kept the
  // same props or made new ones.
  std::vector<vtkProp*> threeDProps() {
    std::vector<vtkProp*> props;
    for (const auto& prop : item_->getProps(AbstractViewItem::THREE_D).props) props.push_back(prop);
    return props;
  }

  // Members are destroyed in reverse order: the item goes before the model it points to, and the
  // folder with the project file goes last.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::unique_ptr<LabelsViewItem> item_;
};

struct LabelsTableCase {
  const char* name;
  std::vector<std::uint64_t> labels;
  vtkIdType entries;
  double upper;
  double probe;  // a value shown, and the entry it falls on
  vtkIdType probeEntry;
};

class LabelsViewItemTable : public LabelsViewItemFixture, public testing::TestWithParam<LabelsTableCase> {};

// d = the largest class (c + 1 for one class c, 1 for none): d + 2 entries over -1.5 to d.
// Classes at or above the labels' spot count are no classes, hence the longer lists.
TEST_P(LabelsViewItemTable, OneEntryPerClassUpToTheLargestAfterTheTransparentOne) {
  const auto& param = GetParam();
  show(param.labels, param.labels.size(), 4);
  auto* table = item_->getLookupTable();
  EXPECT_EQ(table->GetNumberOfTableValues(), param.entries);
  EXPECT_EQ(table->GetTableRange()[0], -1.5);
  EXPECT_EQ(table->GetTableRange()[1], param.upper);
  EXPECT_EQ(table->GetIndex(-1), 0);
  EXPECT_EQ(tableEntry(table, 0)[3], 0.0);
  // Entries are equally wide: for ZeroToTwo, 3.5 / 4 = 0.875, so class 1 falls at 2.5 / 0.875 =
  // 2.86, entry 2, and -1 at 0.57, entry 0.
  EXPECT_EQ(table->GetIndex(param.probe), param.probeEntry);
}

// OnlyFour has d = 4 + 1 = 5, hence 7 entries. ZeroMergedAway also has d = 5: the absent classes
// 0, 1 and 4 keep their entries, so class 2 stays at entry 3.
INSTANTIATE_TEST_SUITE_P(
    LabelsViewItem, LabelsViewItemTable,
    testing::Values(LabelsTableCase{"ZeroToTwo", {0, 1, 2, 1}, 4, 2, 1, 2},
                    LabelsTableCase{"OnlyFour", {4, 4, 4, 4, 4, 4}, 7, 5, 4, 5},
                    LabelsTableCase{"ZeroMergedAway", {2, 3, 5, 2, 3, 5}, 7, 5, 2, 3},
                    LabelsTableCase{"NoClass", {kLabelsItemNoLabel, kLabelsItemNoLabel}, 3, 1, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class LabelsViewItemTest : public LabelsViewItemFixture, public testing::Test {};

TEST_F(LabelsViewItemTest, ClassesShowTheColoursOfTheMapOverTheirRange) {
  LabelsModel& labels = show({0, 1, 2, 1}, 4, 4);
  const auto colours = labels.getColorMapModel()->getColorTransferFunction(ColorMapModel::Interval(0, 2));
  // GetColor writes three components, so the alpha of 1 is set beforehand.
  std::array<double, 4> one{0, 0, 0, 1};
  colours->GetColor(1, one.data());
  EXPECT_THAT(tableEntry(item_->getLookupTable(), 2), entryNear(one));
  auto* image = vtkImageActor::SafeDownCast(item_->getProps(AbstractViewItem::STACK).props.at(0))->GetInput();
  const auto* shown = static_cast<unsigned char*>(image->GetScalarPointer(2 + 1, 2, 0));
  // One step of tolerance covers the rounding of a colour to a byte.
  EXPECT_NEAR(shown[0], one[0] * 255, 1);
  EXPECT_NEAR(shown[1], one[1] * 255, 1);
  EXPECT_NEAR(shown[2], one[2] * 255, 1);
  EXPECT_TRUE(item_->isVisible());
  EXPECT_EQ(item_->itemType(), AbstractViewItem::LABELS);
}

TEST_F(LabelsViewItemTest, HighlightedClassTakesTheHighlightColour) {
  LabelsModel& labels = show({0, 1, 2, 1}, 4, 4);
  labels.setHighlightColor(QColor(0, 255, 0));
  labels.highlight(1);
  EXPECT_THAT(tableEntry(item_->getLookupTable(), 2), entryNear({0, 1, 0, 1}));
}

TEST_F(LabelsViewItemTest, HiddenClassIsTransparentAndItsSurfacesHideWithoutANewGeometry) {
  // Class 0 on the left column, class 1 on the right one of a 2 × 2 raster.
  LabelsModel& labels = show({0, 1, 0, 1}, 4, 2, true);
  const auto props = threeDProps();
  ASSERT_EQ(props.size(), 2U);
  EXPECT_THAT(item_->getClassesOfThreeDProps(), testing::ElementsAre(testing::Pair(0U, 0U), testing::Pair(1U, 1U)));
  // Created after the first build, so the count of 1 below belongs to hide alone; it is read
  // before clearHidden can add to it.
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  labels.hide(1);
  EXPECT_EQ(tableEntry(item_->getLookupTable(), 2)[3], 0.0);
  EXPECT_EQ(shownAlpha(1, 0), 0);
  EXPECT_EQ(shownAlpha(0, 0), 255);
  EXPECT_EQ(threeDProps(), props);
  EXPECT_TRUE(props[0]->GetVisibility());
  EXPECT_FALSE(props[1]->GetVisibility());
  EXPECT_EQ(changed.count(), 1);
  labels.clearHidden();
  EXPECT_EQ(threeDProps(), props);
  EXPECT_TRUE(props[1]->GetVisibility());
  EXPECT_EQ(shownAlpha(1, 0), 255);
  // Hiding the whole item hides every surface.
  labels.getTransparencyModel()->setVisible(false);
  EXPECT_FALSE(props[0]->GetVisibility());
  EXPECT_FALSE(item_->isVisible());
}

TEST_F(LabelsViewItemTest, SpotsWithoutALabelAreTransparent) {
  // A 3 × 3 raster: the centre spot has no class, the last spot is not in the labels.
  show({0, 1, 0, 1, kLabelsItemNoLabel, 1, 0, 1}, 9, 3);
  // Spot 4 at (1, 1) carries kNoLabel and spot 8 at (2, 2) lies beyond the 8 labels; both end up
  // transparent.
  EXPECT_EQ(shownAlpha(0, 0), 255);
  EXPECT_EQ(shownAlpha(1, 1), 0);
  EXPECT_EQ(shownAlpha(2, 2), 0);
}

TEST_F(LabelsViewItemTest, TransparencyOtherThanZeroMakesTheItemTranslucent) {
  LabelsModel& labels = show({0, 1}, 2, 2);
  EXPECT_FALSE(item_->isTranslucent());
  labels.getTransparencyModel()->setTransparency(30);
  EXPECT_TRUE(item_->isTranslucent());
  labels.getTransparencyModel()->setTransparency(0);
  EXPECT_FALSE(item_->isTranslucent());
}

TEST_F(LabelsViewItemTest, WithoutTheThreeDFlagTheThreeDGroupStaysEmpty) {
  show({0, 1}, 2, 2, false);
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
  EXPECT_EQ(item_->getProps(AbstractViewItem::TILE).props.size(), 1U);
}

TEST_F(LabelsViewItemTest, ClearedLabelsEmptyEveryGroup) {
  LabelsModel& labels = show({0, 1}, 2, 2, true);
  // Shows that the group was filled, so finding it empty after clear means something.
  ASSERT_FALSE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  labels.clear();
  // At least one signal is required; the exact number is left open.
  EXPECT_GE(changed.count(), 1);
  for (const int view : {0, 1, 2}) EXPECT_TRUE(item_->getProps(view).props.empty()) << "view " << view;
  EXPECT_TRUE(item_->getClassesOfThreeDProps().empty());
}

}  // namespace
