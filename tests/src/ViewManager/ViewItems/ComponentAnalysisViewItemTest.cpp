/*
 * Tests how the image of one PCA component becomes props, a value interval and a colour table. The
 * fixture's show() writes a small project, stores a PCA with the given coefficients, hands it to
 * the model and builds the item on the resulting image model. The tests then change the item or
 * its models and look at the props, the colours of the stack image and the signals sent. show()
 * must run before item_ is used, and one test renders off screen and needs a display.
 */
#include "src/ViewManager/ViewItems/ComponentAnalysisViewItem.h"

#include <QSignalSpy>
#include <boost/numeric/interval.hpp>
#include <vtkColorTransferFunction.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Interval = ComponentAnalysisViewItem::Interval;
using tavri::test::entryNear;
using tavri::test::tableEntry;

constexpr double kComponentItemNaN = std::numeric_limits<double>::quiet_NaN();

class ComponentAnalysisViewItemTest : public testing::Test {
protected:
  // The cache is a single instance for the whole process, so data of an earlier test's project
  // would otherwise still be in it.
  void SetUp() override { ViewDataCache::instance().clear(); }

  // A PCA of one component whose coefficient of spot k is values[k]; spot k lies at pixel
  // (k % columns, k / columns) of a raster of 10 µm pixels.
  ComponentAnalysisImageModel& show(const std::vector<double>& values, std::uint64_t columns, bool threeD = false) {
    std::vector<tavri::test::SpotPlace> places;
    std::vector<std::uint64_t> spots;
    // One row per component and one column per spot.
    tavri::ms::StorageMatrix coefficients(1, values.size());
    for (std::uint64_t k = 0; k < values.size(); ++k) {
      // With 3 columns, spot 4 lands at pixel (1, 1), which the raster below puts at world (10,
      // 10).
      places.push_back({0, k % columns, k / columns});
      spots.push_back(k);
      coefficients(0, k) = values[k];
    }
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    // Each spectrum holds a single 1, so differences between the shown spots come from the
    // coefficients and not from the spectra.
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100},
                                                  std::vector<std::vector<float>>(values.size(), {1}), places,
                                                  {raster}));
    auto storage = model_.getStorage();
    if (threeD) {
      // A 3-D registration that keeps every spot where it is.
      storage->addRegistration({{spots, tavri::ms::TransformMatrix()}}, tavri::ms::ObjectName("3D"));
      // The registration was added to the storage after the model had received it, so the model
      // has to read the list again before the item is built.
      model_.updateRegistrations();
    }
    const auto axis = storage->addSamplePositions(tavri::ms::ObjectName("Axis"), {100});
    tavri::ms::StorageMatrix base(1, 1);
    base(0, 0) = 1;
    model_.getComponentAnalysisModel().setComponentAnalysis(
        storage->addPca(*axis, tavri::ms::ObjectName("PCA"), base, coefficients, {}, {1}, {}, {}, {}, spots, nullptr, 0, 0));
    // The image model belongs to the model's component analysis; the item gets a pointer to it, so
    // model_ must outlive the item.
    ComponentAnalysisImageModel& image = *model_.getComponentAnalysisModel().getImageModels().at(0);
    item_ = std::make_unique<ComponentAnalysisViewItem>(&image, threeD, &model_);
    return image;
  }

  // The colour the stack image shows at a spot's pixel (the image has a border of two pixels).
  std::array<int, 4> shownColour(std::uint64_t x, std::uint64_t y) {
    auto* image = vtkImageActor::SafeDownCast(item_->getProps(AbstractViewItem::STACK).props.at(0))->GetInput();
    // The offset of 2 skips the border, so spot (0, 0) is read at pixel (2, 2). The pixels are
    // four bytes each, with the colour table already applied.
    const auto* rgba = static_cast<unsigned char*>(image->GetScalarPointer(static_cast<int>(x) + 2, static_cast<int>(y) + 2, 0));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  // Members are destroyed in reverse order: first the item, which was given pointers into the
  // model, then the model with its storage, and last the folder holding the project file.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::unique_ptr<ComponentAnalysisViewItem> item_;
};

// The lowest value, -2, is taken off each value: -2, 0, 3 become 0, 2, 5.
TEST_F(ComponentAnalysisViewItemTest, NegativeValuesAreShiftedToStartTheDisplayAtZero) {
  ComponentAnalysisImageModel& image = show({-2, 0, 3}, 3);
  EXPECT_THAT(item_->getValues(), testing::ElementsAre(0, 2, 5));
  EXPECT_EQ(item_->getValueInterval().lower(), 0);
  EXPECT_EQ(item_->getValueInterval().upper(), 5);
  auto* table = item_->getLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 258);
  // 256 colours span 0 to 5 in steps of 5 / 255, and one more entry at each end widens the range
  // by a step, which makes 258. Entry 0 is the transparent background, entry 1 holds the value 0,
  // entry 256 holds 5, and entry 257 repeats the top colour.
  const double s = 5.0 / 255;
  EXPECT_NEAR(table->GetTableRange()[0], -s, 1e-12);
  EXPECT_NEAR(table->GetTableRange()[1], 5 + s, 1e-12);
  EXPECT_EQ(tableEntry(table, 0)[3], 0.0);
  const auto colours = image.getColorMapModel()->getColorTransferFunction(Interval(0, 5));
  // GetColor fills in red, green and blue only, so the alpha of 1 set here is the opacity expected
  // of the table.
  std::array<double, 4> top{0, 0, 0, 1};
  colours->GetColor(5, top.data());
  EXPECT_THAT(tableEntry(table, 256), entryNear(top));
  EXPECT_THAT(tableEntry(table, 257), entryNear(top));
  EXPECT_EQ(table->GetIndex(0), 1);
  EXPECT_EQ(shownColour(0, 0)[3], 255);
  EXPECT_TRUE(item_->isVisible());
  EXPECT_EQ(item_->getProps(AbstractViewItem::STACK).props.size(), 1U);
  EXPECT_EQ(item_->getProps(AbstractViewItem::TILE).props.size(), 1U);
  EXPECT_EQ(item_->itemType(), AbstractViewItem::COMPONENT_ANALYSIS);
}

TEST_F(ComponentAnalysisViewItemTest, PositiveValuesAreNotShifted) {
  show({1, 2, 3}, 3);
  EXPECT_THAT(item_->getValues(), testing::ElementsAre(1, 2, 3));
  EXPECT_EQ(item_->getValueInterval().lower(), 1);
  EXPECT_EQ(item_->getValueInterval().upper(), 3);
  // The interval is 2 wide, so one step is 2 / 255 and the table starts that far below 1.
  EXPECT_NEAR(item_->getLookupTable()->GetTableRange()[0], 1 - 2.0 / 255, 1e-12);
  // The background around the spots (one step below 1) is transparent, the spots are not.
  EXPECT_EQ(item_->getLookupTable()->GetIndex(1 - 2.0 / 255), 0);
  EXPECT_EQ(shownColour(0, 0)[3], 255);
  EXPECT_NE(shownColour(0, 0), shownColour(2, 0));
}

TEST_F(ComponentAnalysisViewItemTest, ValuesThatAreNotNumbersStayOutOfTheIntervalAndAreTransparent) {
  // Minus infinity must neither become the lower bound nor trigger the shift for negative values,
  // or the interval would not be 1 to 3.
  ASSERT_NO_THROW(show({1, kComponentItemNaN, 3, -std::numeric_limits<double>::infinity()}, 4, true));
  EXPECT_EQ(item_->getValueInterval().lower(), 1);
  EXPECT_EQ(item_->getValueInterval().upper(), 3);
  EXPECT_EQ(shownColour(0, 0)[3], 255);
  EXPECT_EQ(shownColour(1, 0)[3], 0);
  EXPECT_EQ(shownColour(2, 0)[3], 255);
  EXPECT_EQ(shownColour(3, 0)[3], 0);
  // Two voxels of 10 µm remain, at x = 0 and x = 20.
  const auto bounds = item_->getBounds(AbstractViewItem::THREE_D);
  // Voxels are centred on their spots and reach 5 µm to each side: 0 - 5 = -5 and 20 + 5 = 25. The
  // dropped spot at x = 30 would have pushed the upper bound to 35.
  EXPECT_EQ(bounds[0], -5.0);
  EXPECT_EQ(bounds[1], 25.0);
}

// With equal values the interval has no width to derive a step from, yet 4 must still fall beyond
// the transparent entry 0, while 3.9 falls into it.
TEST_F(ComponentAnalysisViewItemTest, FlatImageIsDrawnOpaque) {
  show({4, 4}, 2);
  EXPECT_EQ(shownColour(0, 0)[3], 255);
  EXPECT_EQ(shownColour(1, 0)[3], 255);
  EXPECT_EQ(item_->getLookupTable()->GetIndex(3.9), 0);
}

TEST_F(ComponentAnalysisViewItemTest, NoValuesLeaveTheItemEmptyButValid) {
  ComponentAnalysisImageModel& image = show({1, 2}, 2, true);
  ASSERT_FALSE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
  image.setIntensities({});
  // Created after the values are removed, so the count covers the rebuild alone.
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  item_->rebuild();
  EXPECT_EQ(changed.count(), 1);
  for (const int view : {0, 1, 2}) EXPECT_TRUE(item_->getProps(view).props.empty()) << "view " << view;
  EXPECT_EQ(item_->getValueInterval().upper(), 2);  // the interval keeps its value
}

TEST_F(ComponentAnalysisViewItemTest, ColourAndTransparencyChangesKeepTheProps) {
  ComponentAnalysisImageModel& image = show({1, 2, 3}, 3);
  // The actor's address is kept to show that new colours are written into the existing prop
  // instead of a replacement.
  const auto* actor = item_->getProps(AbstractViewItem::STACK).props.at(0).Get();
  const auto before = shownColour(0, 0);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  QSignalSpy properties(item_.get(), &AbstractViewItem::imagePropertiesChanged);
  image.getColorMapModel()->setColorMap("Grayscale", 0, 0);
  EXPECT_NE(shownColour(0, 0), before);
  EXPECT_FALSE(item_->isTranslucent());
  image.getTransparencyModel()->setTransparency(50);
  EXPECT_TRUE(item_->isTranslucent());
  // Half of 255 is 127.5, so the tolerance of 1 admits rounding either way.
  EXPECT_NEAR(shownColour(0, 0)[3], 128, 1);
  EXPECT_EQ(properties.count(), 2);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(item_->getProps(AbstractViewItem::STACK).props.at(0).Get(), actor);
  // Visibility is reported by imageChanged, unlike the colour map and the transparency, which each
  // sent imagePropertiesChanged.
  image.getTransparencyModel()->setVisible(false);
  EXPECT_FALSE(item_->isVisible());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ComponentAnalysisViewItemTest, VolumesMarkTheItemTranslucentAtTheNextTableRebuild) {
  ComponentAnalysisImageModel& image = show({1, 2, 3, 4}, 2, true);
  EXPECT_FALSE(item_->isTranslucent());
  item_->setDisplayMode(QString("Volumes"));
  ASSERT_EQ(item_->getProps(AbstractViewItem::THREE_D).props.size(), 1U);
  EXPECT_STREQ(item_->getProps(AbstractViewItem::THREE_D).props[0]->GetClassName(), "vtkVolume");
  // Switching the mode replaces the props but leaves the translucency flag alone; the colour map
  // change below rebuilds the table, and the flag follows.
  EXPECT_FALSE(item_->isTranslucent());
  image.getColorMapModel()->setColorMap("Grayscale", 0, 0);
  EXPECT_TRUE(item_->isTranslucent());
  item_->setClipMode(2);
  ASSERT_EQ(item_->getProps(AbstractViewItem::THREE_D).props.size(), 1U);
  // The coloured cut through the volume, no volume.
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props[0]->IsA("vtkActor"));
}

TEST_F(ComponentAnalysisViewItemTest, WithoutTheThreeDFlagTheThreeDGroupStaysEmpty) {
  show({1, 2, 3, 4}, 2, false);
  // Even a mode that concerns the 3-D view alone must not create props there when the item was
  // built without the flag.
  item_->setDisplayMode(QString("Volumes"));
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
  EXPECT_FALSE(item_->getProps(AbstractViewItem::STACK).props.empty());
}

TEST_F(ComponentAnalysisViewItemTest, DenoisingRebuildsAndInterpolationDoesNot) {
  // A 3 × 3 block of 200 amid 10s on a 9 × 9 raster: a 7 × 7 median removes it.
  std::vector<double> values(81, 10);
  for (int y = 3; y < 6; ++y) {
    // The 7 × 7 window around (4, 4) covers 1 to 7 both ways and holds 9 values of 200 against 40
    // of 10, so its median is 10.
    for (int x = 3; x < 6; ++x) values[y * 9 + x] = 200;
  }
  show(values, 9);
  const auto hot = shownColour(4, 4);
  const auto cold = shownColour(0, 0);
  ASSERT_NE(hot, cold);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  item_->setDenoising("Strong Denoising");
  EXPECT_EQ(shownColour(4, 4), cold);
  EXPECT_EQ(changed.count(), 1);
  // Fetched after the denoising rebuild, so the comparison below covers the interpolation change
  // alone.
  auto* actor = vtkImageActor::SafeDownCast(item_->getProps(AbstractViewItem::TILE).props.at(0));
  item_->setInterpolation(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(item_->getProps(AbstractViewItem::TILE).props.at(0).Get(), actor);
  EXPECT_TRUE(actor->GetInterpolate());
}

TEST_F(ComponentAnalysisViewItemTest, StackImageRendersTheComponentInTheMapColours) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  // -10 … 5 on 4 × 4 spots of 10 µm, shown as 0 … 15.
  std::vector<double> values(16);
  // Spot k has the value k - 10 and is shown as k. World (10, 20) is column 1 of row 2, so k = 2 ×
  // 4 + 1 = 9.
  for (int k = 0; k < 16; ++k) values[k] = k - 10;
  ComponentAnalysisImageModel& image = show(values, 4);
  tavri::test::OffscreenView view;
  view.render(item_->getProps(AbstractViewItem::STACK));
  const auto colours = image.getColorMapModel()->getColorTransferFunction(Interval(0, 15));
  const auto expected = [&](double value) { return tavri::test::colourOf(colours, value); };
  EXPECT_TRUE(view.showsNear(0, 0, expected(0), 0));
  EXPECT_TRUE(view.showsNear(30, 30, expected(15), 0));
  EXPECT_TRUE(view.showsNear(10, 20, expected(9), 0));
  // This point lies in the two-pixel border, whose transparent pixels let the white background
  // through.
  EXPECT_TRUE(view.showsNear(-19, -19, {255, 255, 255}, 0));
  view.save("ComponentAnalysisViewItemStack.png");
}

}  // namespace
