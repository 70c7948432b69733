/*
 * Checks how RegionViewItem turns the region held by a TemporaryRegionModel into VTK props for the
 * stack, tile and 3-D views. The fixture gives every test a new nine-spot project; a test connects
 * an item to the model and then sets a region there, and that change, not the construction, makes
 * the item build its outline and fill. The tests read actor properties, lookup table entries, line
 * geometry and signal counts straight from the item. Two of them also render the stack view
 * offscreen and sample its colours, which needs a display.
 */
#include "src/ViewManager/ViewItems/RegionViewItem.h"

#include <QSignalSpy>
#include <QTimer>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegistrationSection.h"
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Polygon = tavri::ms::PolygonSet::Polygon;

// The square around the 2 × 2 spots of 10 µm at the lower left of the raster.
const Polygon kRegionItemSquare{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}};

// Adds up the x-y lengths of the segments in the actor's lines and leaves z out. Neighbouring ids
// in a cell form one segment, so a closed square has to repeat its first corner: five ids give
// four segments of 20, which is 80. A cell with a single id adds nothing. The mapper's input must
// be vtkPolyData, because the result of the cast is used without a check.
double regionItemLineLength(vtkActor* actor) {
  auto* data = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
  double length = 0;
  vtkNew<vtkIdList> ids;
  auto* lines = data->GetLines();
  for (lines->InitTraversal(); lines->GetNextCell(ids) != 0;) {
    for (vtkIdType i = 0; i + 1 < ids->GetNumberOfIds(); ++i) {
      double a[3];
      double b[3];
      data->GetPoint(ids->GetId(i), a);
      data->GetPoint(ids->GetId(i + 1), b);
      length += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
  }
  return length;
}

class RegionViewItemTest : public testing::Test {
protected:
  // A 3 × 3 raster of 10 µm spots; the region holds spots 0, 1, 3 and 4 and the outline given.
  void SetUp() override {
    // The cache is reached through a shared instance that outlives the fixture, so entries from an
    // earlier test in the same process would still be in it.
    ViewDataCache::instance().clear();
    std::vector<tavri::test::SpotPlace> places;
    // Spot 4 gets the raster place (1, 1), which the scale of 10 puts at (10, 10) µm. Spots 0, 1,
    // 3 and 4 therefore form a 2 × 2 block, and spot 8 is the opposite corner of the raster.
    for (std::uint64_t k = 0; k < 9; ++k) places.push_back({0, k % 3, k / 3});
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100},
                                                  std::vector<std::vector<float>>(9, {1}), places, {raster}));
  }

  std::shared_ptr<tavri::ms::Region> addRegion(const std::vector<Polygon>& outline, bool threeD = false) {
    auto storage = model_.getStorage();
    // The registration takes in all nine spots and is written straight to the storage, so the
    // model is told to update afterwards. Both steps come before show() creates the item.
    if (threeD) {
      storage->addRegistration({{{0, 1, 2, 3, 4, 5, 6, 7, 8}, tavri::ms::TransformMatrix()}},
                               tavri::ms::ObjectName("3D"));
      model_.updateRegistrations();
    }
    tavri::ms::PolygonSet polygons;
    for (const auto& polygon : outline) polygons.addPolygon(polygon);
    auto region = storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("R"), {0, 1, 3, 4}, polygons);
    // The colour is set before the region reaches the model, so the first build already uses it;
    // VTK reports it as {1, 0, 0}.
    region->setColor("#ff0000");
    return region;
  }

  // The item as the item manager makes it, then the region shown.
  RegionViewItem& show(bool preview, bool threeD = false, const std::vector<Polygon>& outline = {kRegionItemSquare}) {
    const auto region = addRegion(outline, threeD);
    // The item has to exist before setRegion, because it draws in answer to the region change.
    item_ = std::make_unique<RegionViewItem>(&region_, threeD, preview, &model_);
    region_.setRegion(region);
    return *item_;
  }

  // Valid only after a build. The tests that loop over this list all call show() with threeD set,
  // so that the third outline is there as well. The pointers belong to the item and must not be
  // kept beyond it.
  std::vector<vtkActor*> outlines() {
    return {item_->getOutlineActor(), item_->getTileOutlineActor(), item_->getThreeDOutlineActor()};
  }

  // The order of these members matters: they are destroyed from last to first, so the item goes
  // before the two models it points to, and the folder with the project file goes last.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  TemporaryRegionModel region_{"Region", &model_};
  std::unique_ptr<RegionViewItem> item_;
};

TEST_F(RegionViewItemTest, TheFirstRegionChangeDrawsTheOutlineAndTheHiddenFill) {
  item_ = std::make_unique<RegionViewItem>(&region_, false, false, &model_);
  // Before a region is set there is no actor at all, so callers have to expect null here.
  EXPECT_EQ(item_->getOutlineActor(), nullptr);
  EXPECT_TRUE(item_->getProps(AbstractViewItem::STACK).props.empty());
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  region_.setRegion(addRegion({kRegionItemSquare}));
  ASSERT_NE(item_->getOutlineActor(), nullptr);
  auto& stack = item_->getProps(AbstractViewItem::STACK);
  ASSERT_EQ(stack.props.size(), 2U);  // the outline, then the fill of the one raster
  EXPECT_EQ(stack.props[0].Get(), item_->getOutlineActor().Get());
  EXPECT_EQ(item_->getProps(AbstractViewItem::TILE).props.size(), 2U);
  // One closed line: the four corners and the first again, at z = 1.
  auto* data = vtkPolyData::SafeDownCast(item_->getOutlineActor()->GetMapper()->GetInput());
  EXPECT_EQ(data->GetNumberOfLines(), 1);
  EXPECT_EQ(data->GetLines()->GetNumberOfConnectivityIds(), 5);
  EXPECT_EQ(data->GetPoint(0)[2], 1.0);
  // The square runs from -5 to 15 on both axes: four sides of 20 µm.
  EXPECT_DOUBLE_EQ(regionItemLineLength(item_->getOutlineActor()), 80);
  EXPECT_EQ(item_->getOutlineActor()->GetProperty()->GetLineWidth(), 2.0F);
  EXPECT_TRUE(item_->getOutlineActor()->GetProperty()->GetEdgeVisibility());
  const double* edge = item_->getOutlineActor()->GetProperty()->GetEdgeColor();
  EXPECT_EQ(std::vector<double>(edge, edge + 3), std::vector<double>({1, 0, 0}));
  double fill[4];
  // Entry 1 of the table colours the region's spots. Its alpha of 0 is what hides the fill,
  // although the fill's prop is already in the group.
  item_->getInnerLookupTable()->GetTableValue(1, fill);
  EXPECT_EQ(fill[3], 0.0);
  EXPECT_TRUE(item_->isVisible());
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(item_->itemType(), AbstractViewItem::REGION);
}

TEST_F(RegionViewItemTest, AHiddenBorderKeepsTheOutlinesAtOpacityZero) {
  // The item counts as visible while its border or its fill is shown. Hiding the border only sets
  // the opacity to 0 and leaves the actors in their groups, so showing it again needs no rebuild.
  show(false, true);
  EXPECT_FALSE(item_->getDashTimer()->isActive());
  item_->setInnerVisible(true);
  item_->setBorderVisible(false);
  for (vtkActor* actor : outlines()) EXPECT_EQ(actor->GetProperty()->GetOpacity(), 0.0);
  EXPECT_EQ(item_->getProps(AbstractViewItem::THREE_D).props.size(), 1U);
  EXPECT_TRUE(item_->isVisible());
  item_->setInnerVisible(false);
  EXPECT_FALSE(item_->isVisible());
  item_->setBorderVisible(true);
  for (vtkActor* actor : outlines()) EXPECT_EQ(actor->GetProperty()->GetOpacity(), 1.0);
  EXPECT_TRUE(item_->isVisible());
}

// A preview ignores requests to hide it: after both setters it still reports itself visible and
// its outlines stay at opacity 1.
TEST_F(RegionViewItemTest, APreviewStaysShownOpaqueAndTwiceAsWide) {
  show(true, true);
  item_->getDashTimer()->stop();
  EXPECT_EQ(item_->getProps(AbstractViewItem::STACK).props.size(), 1U);  // no fill
  item_->setBorderVisible(false);
  item_->setInnerVisible(false);
  EXPECT_TRUE(item_->isVisible());
  for (vtkActor* actor : outlines()) EXPECT_EQ(actor->GetProperty()->GetOpacity(), 1.0);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  // A preview doubles the width it is given, so 3 becomes 6 on all three outlines, with a single
  // announcement for the change.
  item_->setLineWidth(3);
  EXPECT_EQ(changed.count(), 1);
  for (vtkActor* actor : outlines()) EXPECT_EQ(actor->GetProperty()->GetLineWidth(), 6.0F);
}

TEST_F(RegionViewItemTest, TheDashMovesAtEveryTickFromTheFirstOn) {
  show(true, true);
  // The test gives the ticks itself.
  ASSERT_TRUE(item_->getDashTimer()->isActive());
  EXPECT_EQ(item_->getDashTimer()->interval(), 100);
  item_->getDashTimer()->stop();
  auto* stack = item_->getOutlineActor().Get();
  EXPECT_EQ(stack->GetProperty()->GetLineStipplePattern(), 0xFFFF);
  // Measured before the first tick, while the line is still solid, as the full length to compare
  // the dashed ring with.
  const double ring = regionItemLineLength(item_->getThreeDOutlineActor());
  ASSERT_GT(ring, 0);
  QSignalSpy properties(item_.get(), &AbstractViewItem::imagePropertiesChanged);
  // The gap of four zero bits moves four bits towards the low end at each tick. With 12 of 16 bits
  // set, the dashed length is 80 × 12 / 16 = 60, wherever the gap is.
  for (const int pattern : {0x0FFF, 0xF0FF, 0xFF0F, 0xFFF0}) {
    item_->onTempTimerTimeout();
    for (vtkActor* actor : outlines()) EXPECT_EQ(actor->GetProperty()->GetLineStipplePattern(), pattern);
    // 12 of every 16 pattern bits are drawn: the 80 µm outline covers 10 patterns per side.
    EXPECT_NEAR(regionItemLineLength(stack), 60, 1e-9) << std::hex << pattern;
    EXPECT_NEAR(regionItemLineLength(item_->getTileOutlineActor()), 60, 1e-9);
    // The ring in 3-D is dashed the same way, give or take the pattern cut at its end.
    EXPECT_NEAR(regionItemLineLength(item_->getThreeDOutlineActor()) / ring, 0.75, 0.1);
  }
  EXPECT_EQ(properties.count(), 4);
  // The dashes are cut into the geometry of the existing actor, so a view that holds the actor
  // needs no new one.
  EXPECT_EQ(item_->getOutlineActor().Get(), stack);
}

// The fill covers the spots of the region the model shows now: 2 × 2 spots and then one, each
// with two pixels of border. The root region's fill is drawn from the list the ion images draw
// from, the one its handle keeps.
TEST_F(RegionViewItemTest, AnotherRegionShownFillsItsOwnSpots) {
  // Returns the width and height of the fill image in pixels, or an empty vector if the stack
  // group has no second prop or that prop has no image. A missing fill thus fails the comparison
  // instead of crashing the test.
  const auto fillSize = [this] {
    const auto& props = item_->getProps(AbstractViewItem::STACK).props;
    auto* fill = props.size() < 2 ? nullptr : vtkImageActor::SafeDownCast(props[1]);
    if (fill == nullptr || fill->GetInput() == nullptr) return std::vector<int>();
    const int* dimensions = fill->GetInput()->GetDimensions();
    return std::vector<int>(dimensions, dimensions + 2);
  };
  show(false);
  // Two border pixels on each side give 2 + 4 = 6 here, 1 + 4 = 5 for the single spot and 3 + 4 =
  // 7 for the whole raster.
  EXPECT_EQ(fillSize(), (std::vector<int>{6, 6}));
  auto storage = model_.getStorage();
  region_.setRegion(storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("Corner"), {8},
                                       tavri::ms::PolygonSet()));
  EXPECT_EQ(fillSize(), (std::vector<int>{5, 5}));
  region_.setRegion(storage->getRootRegion());
  EXPECT_EQ(fillSize(), (std::vector<int>{7, 7}));
  EXPECT_EQ(ViewDataCache::instance().getSpots(storage->getRootRegion()), region_.getSharedSpots());
}

TEST_F(RegionViewItemTest, ShowingTheFillMakesItFaintAndAnnouncesTwice) {
  show(false);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  item_->setInnerVisible(true);
  double fill[4];
  item_->getInnerLookupTable()->GetTableValue(1, fill);
  EXPECT_NEAR(fill[3], 0.2, 1e-12);
  EXPECT_EQ(fill[0], 1.0);
  EXPECT_EQ(changed.count(), 2);
  // Setting the same state again is silent, so the count stays at 2.
  item_->setInnerVisible(true);
  EXPECT_EQ(changed.count(), 2);
}

// A new colour is written into the existing actor and lookup table. Entry 0, for pixels outside
// the region, takes the new colour too but keeps alpha 0.
TEST_F(RegionViewItemTest, ARecolouredRegionKeepsItsGeometry) {
  show(false);
  auto* stack = item_->getOutlineActor().Get();
  region_.setColor(QColor(0, 0, 255));
  EXPECT_EQ(item_->getOutlineActor().Get(), stack);
  EXPECT_EQ(stack->GetProperty()->GetEdgeColor()[2], 1.0);
  EXPECT_EQ(stack->GetProperty()->GetColor()[2], 1.0);
  double outside[4];
  item_->getInnerLookupTable()->GetTableValue(0, outside);
  EXPECT_EQ(outside[2], 1.0);
  EXPECT_EQ(outside[3], 0.0);
}

TEST_F(RegionViewItemTest, NoRegionEmptiesEveryGroup) {
  show(false, true);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  region_.setRegion(nullptr);
  // Clearing the region is announced once, although it empties three groups.
  EXPECT_EQ(changed.count(), 1);
  for (const int view : {0, 1, 2}) EXPECT_TRUE(item_->getProps(view).props.empty()) << "view " << view;
}

TEST_F(RegionViewItemTest, TheThreeDOutlineRingsTheRegionOnItsSection) {
  show(false, true);
  auto& threeD = item_->getProps(AbstractViewItem::THREE_D);
  ASSERT_EQ(threeD.props.size(), 1U);
  EXPECT_EQ(threeD.props[0].Get(), item_->getThreeDOutlineActor().Get());
  // The ring of one pixel around the 2 × 2 spots runs through the pixels next to them.
  const double* bounds = threeD.props[0]->GetBounds();
  EXPECT_GT(bounds[1] - bounds[0], 10.0);
  EXPECT_LE(bounds[1], 20.0 + 1e-9);
  EXPECT_GE(bounds[0], -10.0 - 1e-9);
}

TEST_F(RegionViewItemTest, WithoutTheThreeDFlagTheThreeDGroupStaysEmpty) {
  show(false, false);
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
}

// The two-point and the one-point polygon are skipped, yet the outline actor is still created,
// with no lines in it.
TEST_F(RegionViewItemTest, PolygonsOfFewerThanThreePointsAreNotDrawn) {
  show(false, false, {{{0, 0}, {10, 0}}, {{0, 0}}});
  auto* data = vtkPolyData::SafeDownCast(item_->getOutlineActor()->GetMapper()->GetInput());
  EXPECT_EQ(data->GetNumberOfLines(), 0);
}

TEST_F(RegionViewItemTest, AWidthSetBeforeTheFirstBuildIsStoredSilently) {
  const auto region = addRegion({kRegionItemSquare});
  item_ = std::make_unique<RegionViewItem>(&region_, false, false, &model_);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  // With nothing built there is nothing to redraw, so no signal is sent; the width is kept and
  // applied when the region arrives. This item is no preview, so 5 is not doubled.
  item_->setLineWidth(5);
  EXPECT_EQ(changed.count(), 0);
  region_.setRegion(region);
  EXPECT_EQ(item_->getOutlineActor()->GetProperty()->GetLineWidth(), 5.0F);
}

TEST_F(RegionViewItemTest, ARedRegionIsOutlinedInRedAndFilledFaintly) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  show(false);
  item_->setInnerVisible(true);
  tavri::test::OffscreenView view;
  view.render(item_->getProps(AbstractViewItem::STACK));
  // The middle of the left side; the fill is red at 0.2 over white.
  EXPECT_TRUE(view.showsNear(-5, 5, {255, 0, 0}, 1, 16));
  // Red at 0.2 over white leaves the red channel at 255 and brings green and blue to 255 × 0.8 =
  // 204.
  EXPECT_TRUE(view.showsNear(5, 5, {255, 204, 204}, 0, 8));
  EXPECT_TRUE(view.showsNear(25, 25, {255, 255, 255}, 0, 0));
  view.save("RegionViewItemStack.png");
}

TEST_F(RegionViewItemTest, APreviewOutlineRendersInDashes) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  show(true);
  item_->getDashTimer()->stop();
  // One tick is needed, because the pattern is solid until the first one.
  item_->onTempTimerTimeout();
  tavri::test::OffscreenView view;
  view.render(item_->getProps(AbstractViewItem::STACK));
  // Up the left side: red dashes with white gaps between them.
  int red = 0;
  int white = 0;
  // The samples stay 1 µm away from the corners at -5 and 15, so the horizontal sides do not count
  // as red.
  for (double y = -4; y <= 14; y += 0.25) {
    red += view.showsNear(-5, y, {255, 0, 0}, 0, 16) ? 1 : 0;
    white += view.showsNear(-5, y, {255, 255, 255}, 0, 16) ? 1 : 0;
  }
  // Drawn to blank is 12 to 4, or 3 to 1. The limit of 2 to 1 leaves room for samples of a mixed
  // colour, which count as neither.
  EXPECT_GT(red, 2 * white);
  EXPECT_GT(white, 0);
  view.save("RegionViewItemPreview.png");
}

}  // namespace
