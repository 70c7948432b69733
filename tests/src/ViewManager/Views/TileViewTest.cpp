/*
 * Drives a TileView through its slots, its control action and interactor events, then reads back
 * tiles, signals, pixels or bookmark values. The fixture builds a one-channel project, and fill()
 * turns it into view items whose list goes to the view. Tests that measure display positions or
 * pixels show the window first, fill it next and reset the camera after that, because tile
 * positions on screen depend on all three. Three parameterised suites cover the arrow keys, the
 * fitted grid and restored grids; the fit suite calls a static function and needs no view.
 */
#include "src/ViewManager/Views/TileView.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVTKOpenGLNativeWidget.h>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor3D.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/TileViewControl.h"
#include "src/ViewManager/Views/TileViewControlAction.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Probe.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Tile = TileView::Tile;

// A 4 × 2 raster of 10 µm spots, one m/z; m/z images and regions as the item manager lists
// them (images before regions), each image loaded and so visible.
class TileViewTest : public testing::Test {
protected:
  // Builds the project on disk and loads it into the model before any view item exists. The cache
  // is one shared instance for the whole process, so it is cleared first: entries left by an
  // earlier test would otherwise still be there.
  void SetUp() override {
    ViewDataCache::instance().clear();
    std::vector<tavri::test::SpotPlace> places;
    std::vector<std::vector<float>> spectra;
    // Spot k lies in column k % 4 of row k / 4 and has intensity k + 1. Spot 6, for example, is in
    // column 2 of row 1 with intensity 7. The eight intensities all differ, so the ion image is
    // not one flat colour.
    for (std::uint64_t k = 0; k < 8; ++k) {
      places.push_back({0, k % 4, k / 4});
      spectra.push_back({static_cast<float>(k + 1)});
    }
    tavri::ms::TransformMatrix raster;
    // The diagonal scales grid steps to world units: spot 6 at grid place (2, 1) comes to lie at
    // (20, 10).
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    // The mass axis {100} has one entry, which is why each spectrum above holds a single value.
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100}, spectra, places, {raster}));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    view_.resize(600, 400);
  }

  // Item indices follow from the order here: image i is item i, and region j is item images + j,
  // so fill(3, 2) puts the regions at 3 and 4. The ASSERT macros return from this helper alone;
  // the calling test goes on after a failure.
  void fill(int images, int regions) {
    auto& models = model_.getSpectraGroupModel().getMzImageModels();
    while (models.size() < static_cast<std::size_t>(images)) models.add();
    // The model may already hold image models, so the loop above adds just those that are lacking,
    // and this one takes them from the front.
    for (int i = 0; i < images; ++i) {
      MzImageModel* image = models.at(i);
      items_.push_back(std::make_unique<MzViewItem>(image, &model_, false));
      // The window from 99 to 101 encloses the project's single mass value 100, so the image has
      // data and the visibility check below can hold.
      image->setMzRange({MzImageModel::Interval(99, 101)});
      ASSERT_TRUE(items_.back()->isVisible());
    }
    // Regions of the first two spots, outlined, as the item manager shows them.
    auto storage = model_.getStorage();
    // Spots 0 and 1 have their centres at x = 0 and x = 10. With half a spot of margin around them
    // the outline runs from -5 to 15 in x and from -5 to 5 in y.
    tavri::ms::PolygonSet outline;
    outline.addPolygon({{-5, -5}, {15, -5}, {15, 5}, {-5, 5}});
    for (int i = 0; i < regions; ++i) {
      // The region item is given a raw pointer to this model, so the model is stored in the
      // fixture before the item is made.
      regions_.push_back(std::make_unique<TemporaryRegionModel>("Region", &model_));
      items_.push_back(std::make_unique<RegionViewItem>(regions_.back().get(), false, false, &model_));
      regions_.back()->setRegion(storage->addRegion(*storage->getRootRegion(),
                                                    tavri::ms::ObjectName("R" + std::to_string(i)), {0, 1}, outline));
      ASSERT_TRUE(items_.back()->isVisible());
    }
    // The view receives the address of the list. Tests can therefore change items afterwards, but
    // then have to tell the view, as the grid test does with onItemChanged().
    view_.setItems(&items_);
  }

  // An index past the end throws std::out_of_range, which fails the test instead of reading beyond
  // the list.
  AbstractViewItem* item(size_t i) { return items_.at(i).get(); }
  // The cast to a reference throws std::bad_cast for a region item, so a wrong index in a test
  // case cannot pass as a null image.
  const MzImageModel* imageOf(size_t i) { return dynamic_cast<MzViewItem&>(*items_.at(i)).getMzImageModel(); }

  // Empty for an item that has no tile of its own, such as a region that is drawn in the tile of a
  // later region.
  std::optional<Tile> tile(size_t i) { return view_.getTile(item(i)); }

  // The key symbol is the last argument of SetEventInformation(); position, modifiers, key code
  // and repeat count stay zero. The symbol has to be set before the event is invoked, because
  // observers read it from the interactor.
  void press(const char* key) {
    view_.interactor()->SetEventInformation(0, 0, 0, 0, 0, 0, key);
    view_.interactor()->InvokeEvent(vtkCommand::KeyPressEvent);
  }

  // Waits until the window is exposed, so that the render window has its real size before a test
  // converts world points to display points or captures a picture.
  void show() {
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  }

  // The view's own capture at its size (Qt's offscreen platform, where the tests run, shows no
  // textures in its GL widgets), kept in the build folder for a look.
  vtkSmartPointer<vtkImageData> capture(const std::string& file) {
    // The picture is rendered at the render window's own size, so a display point computed from
    // the renderer can be used directly as a pixel index.
    const int* size = view_.renderWidget()->renderWindow()->GetSize();
    const auto image = view_.renderToImage(size[0], size[1]);
    tavri::test::keepPicture(image, file);
    return image;
  }

  // The order of these members matters, since they are destroyed from the last to the first. The
  // view goes before the list it points to, the items go before the region models and the model
  // they refer to, and the folder goes last, after the model that holds the storage inside it.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::vector<std::unique_ptr<TemporaryRegionModel>> regions_;
  TileView::ItemList items_;
  tavri::test::Probe<TileView> view_;
};

// Five items give four tiles: three for the images and one for both regions. The last region, item
// 4, holds that tile, and item 3 reports none. Four tiles just fill the 2 × 2 grid, so there is
// one page.
TEST_F(TileViewTest, RegionsShareTheTileOfTheLastRegion) {
  fill(3, 2);
  EXPECT_EQ(view_.getTileCount(), 4U);
  EXPECT_EQ(view_.getControlAction()->getPageCount(), 1U);
  // Tiles go out from the end of the list: the last region opens page 1.
  EXPECT_EQ(tile(4), (Tile{1, 0}));
  EXPECT_EQ(tile(3), std::nullopt);
  EXPECT_EQ(tile(2), (Tile{1, 1}));
  EXPECT_EQ(tile(1), (Tile{1, 2}));
  EXPECT_EQ(tile(0), (Tile{1, 3}));
}

// Counted from the end, item i of n images has number n - 1 - i. With four slots a page, the page
// is number / 4 + 1 and the slot number % 4. Item 1 of five has number 3 and gets page 1, slot 3;
// item 0 has number 4 and opens page 2.
TEST_F(TileViewTest, AFifthTilePutsTheFirstItemOnPageTwo) {
  fill(5, 0);
  EXPECT_EQ(view_.getTileCount(), 5U);
  EXPECT_EQ(view_.getControlAction()->getPageCount(), 2U);
  EXPECT_EQ(tile(4), (Tile{1, 0}));
  EXPECT_EQ(tile(1), (Tile{1, 3}));
  EXPECT_EQ(tile(0), (Tile{2, 0}));
  // Only the shown page's props are in the renderer.
  EXPECT_FALSE(view_.renderer()->GetViewProps()->IsItemPresent(item(0)->getProps(AbstractViewItem::TILE).props[0]));
  // The page is turned through the control action, as the toolbar does it. The view has to follow
  // by putting the props of page 2 into the renderer.
  view_.getControlAction()->setPage(2);
  EXPECT_TRUE(view_.renderer()->GetViewProps()->IsItemPresent(item(0)->getProps(AbstractViewItem::TILE).props[0]));
}

// One key press, starting from a given current item. An empty `chosen` means that the key must not
// send a selection at all, not that it sends a null image.
struct TileArrowCase {
  const char* name;
  int images;
  int regions;
  size_t current;                // item index
  const char* key;
  std::optional<size_t> chosen;  // item index whose image is chosen
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in
// testing::Test a second time.
class TileViewArrows : public TileViewTest, public testing::WithParamInterface<TileArrowCase> {};

// Keys walk over slots, while item indices run the other way: Right goes from item 4 to item 3. Up
// from item 0, in slot 0 of page 2, enters page 1 at the bottom of the same column, which is slot
// 2 and so item 2. With three images and two regions, Left from item 2 reaches the region tile,
// which has no image to choose.
TEST_P(TileViewArrows, ChooseTheImageOfTheNeighbouringSlot) {
  const auto& c = GetParam();
  fill(c.images, c.regions);
  view_.onCurrentMzItemChanged(item(c.current));
  std::vector<const MzImageModel*> chosen;
  // Connected after the current item is set, so the list holds just what the key press sends.
  QObject::connect(&view_, &TileView::selectedMzModel, [&](const MzImageModel* image) { chosen.push_back(image); });
  press(c.key);
  // ElementsAre asks for exactly one signal; a correct image sent twice would fail too.
  if (c.chosen)
    EXPECT_THAT(chosen, testing::ElementsAre(imageOf(*c.chosen)));
  else
    EXPECT_THAT(chosen, testing::IsEmpty());
}

// Five images in 2 × 2: item 4 slot 0, 3 slot 1, 2 slot 2, 1 slot 3 of page 1; item 0 slot 0 of page 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, TileViewArrows,
    testing::Values(TileArrowCase{"rightFromLastSlotTurnsThePage", 5, 0, 1, "Right", 0},
                    TileArrowCase{"leftFromSlotZeroGoesBack", 5, 0, 0, "Left", 1},
                    TileArrowCase{"upFromTopRowGoesToThePageBefore", 5, 0, 0, "Up", 2},
                    TileArrowCase{"downOneRow", 5, 0, 4, "Down", 2},
                    TileArrowCase{"rightWithinTheRow", 5, 0, 4, "Right", 3},
                    TileArrowCase{"beyondTheLastTile", 5, 0, 0, "Right", std::nullopt},
                    TileArrowCase{"beforeTheFirstPage", 5, 0, 4, "Up", std::nullopt},
                    TileArrowCase{"towardsTheRegionTile", 3, 2, 2, "Left", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileViewTest, DeleteKeyIsReported) {
  fill(1, 0);
  // The spy has to exist before the key is pressed, since it counts signals from its construction
  // on. One press must give one report.
  QSignalSpy deleted(&view_, &TileView::deleteKeyPressed);
  press("Delete");
  EXPECT_EQ(deleted.count(), 1);
}

// Page 1 is shown when item 0, which lives on page 2, becomes current. The page number is checked
// in the view and in its control action, because both have to change together.
TEST_F(TileViewTest, TheCurrentImageBringsItsPageAndItsFrame) {
  fill(5, 0);
  view_.onCurrentMzItemChanged(item(0));
  EXPECT_EQ(view_.getPage(), 2U);
  EXPECT_EQ(view_.getControlAction()->getPage(), 2U);
  EXPECT_TRUE(view_.getCurrentTileFrame().getActor()->GetVisibility());
  // Turning back by hand leaves item 0 current, but its tile is no longer shown, so the frame has
  // to be hidden rather than stay over another tile.
  view_.getControlAction()->setPage(1);
  EXPECT_FALSE(view_.getCurrentTileFrame().getActor()->GetVisibility());
}

// Display point of the centre of an item's tile, as placed.
std::array<int, 2> tileViewTestCentre(vtkRenderer* renderer, AbstractViewItem* item) {
  // Bounds come as x min, x max, y min, y max, followed by z. The fourth world coordinate is the
  // homogeneous 1. The result holds for the camera of this moment, so it has to be computed again
  // after a camera reset.
  const auto bounds = item->getBounds(AbstractViewItem::TILE);
  renderer->SetWorldPoint((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, 0, 1);
  renderer->WorldToDisplay();
  const double* display = renderer->GetDisplayPoint();
  // Adding one half before the cast rounds a positive value to the nearest pixel: 120.6 becomes
  // 121, where a bare cast would give 120.
  return {static_cast<int>(display[0] + 0.5), static_cast<int>(display[1] + 0.5)};
}

// Press and release at the centre of item 1 must send its image once and no region signal. A press
// on empty space then sends a null region and leaves the image list as it was.
TEST_F(TileViewTest, AClickChoosesTheImageOfItsTileAndEmptySpaceNoRegion) {
  show();
  fill(3, 0);
  view_.resetCamera();
  std::vector<const MzImageModel*> images;
  std::vector<const TemporaryRegionModel*> regions;
  QObject::connect(&view_, &TileView::selectedMzModel, [&](const MzImageModel* image) { images.push_back(image); });
  QObject::connect(&view_, &TileView::selectedRegionModel,
                   [&](const TemporaryRegionModel* region) { regions.push_back(region); });
  const auto [x, y] = tileViewTestCentre(view_.renderer(), item(1));
  view_.interactor()->SetEventInformation(x, y);
  view_.interactor()->InvokeEvent(vtkCommand::LeftButtonPressEvent);
  view_.interactor()->InvokeEvent(vtkCommand::LeftButtonReleaseEvent);
  EXPECT_THAT(images, testing::ElementsAre(imageOf(1)));
  EXPECT_TRUE(regions.empty());

  const int* size = view_.renderWidget()->renderWindow()->GetSize();
  // A point near the top left corner, as rows count from the bottom. The test relies on the margin
  // that the camera reset leaves around the grid, so that no tile lies there.
  view_.interactor()->SetEventInformation(2, size[1] - 3);
  view_.interactor()->InvokeEvent(vtkCommand::LeftButtonPressEvent);
  // The press alone is enough here; no release is sent for the empty space.
  EXPECT_THAT(regions, testing::ElementsAre(nullptr));
  EXPECT_EQ(images.size(), 1U);
}

// The last item opens the grid at the top left: here the region tile.
TEST_F(TileViewTest, TilesFillTheGridRowByRowFromTheTopLeft) {
  show();
  fill(3, 1);
  view_.resetCamera();
  std::vector<std::array<int, 2>> centres;
  // The index into `centres` is the item index, not the slot: item 2 is in slot 1, item 1 in slot
  // 2 and item 0 in slot 3.
  for (size_t i = 0; i < 4; ++i) centres.push_back(tileViewTestCentre(view_.renderer(), item(i)));
  // Images 2, 1, 0 take slots 1 (top right), 2 and 3 (bottom row).
  EXPECT_GT(centres[2][0], centres[1][0]);
  // Display y grows upwards, so the greater value belongs to the upper row.
  EXPECT_GT(centres[2][1], centres[1][1]);
  EXPECT_EQ(centres[1][1], centres[0][1]);
  EXPECT_LT(centres[1][0], centres[0][0]);

  // The region tile: slot 0, the column of image 1 and the row of image 2.
  const auto region = tileViewTestCentre(view_.renderer(), item(3));
  EXPECT_LT(region[0], centres[2][0]);
  EXPECT_GT(region[1], centres[1][1]);

  view_.onCurrentMzItemChanged(item(1));  // framed in the picture
  EXPECT_TRUE(view_.getCurrentTileFrame().getActor()->GetVisibility());
  const auto shown = capture("TileView-grid.png");
  const int* size = view_.renderWidget()->renderWindow()->GetSize();
  // With all items hidden and the view told of it, the second picture shows the bare background.
  // It has the same size as the first, so equal indices mean equal places in both.
  for (const auto& item : items_) item->setVisible(false);
  view_.onItemChanged();
  const auto empty = view_.renderToImage(size[0], size[1]);
  const auto at = [](vtkImageData* image, const std::array<int, 2>& p) {
    // The pointer leads to the first byte of the pixel, with green and blue right behind it. The
    // three values are copied, so the comparison is of colours and not of addresses.
    const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(p[0], p[1], 0));
    return std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
  };
  // The centre pixel of an image tile has to differ from the background. The region tile, item 3,
  // is not compared.
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(at(shown, centres[i]), at(empty, centres[i])) << "image " << i;
}

// The display box (x0, y0, x1, y1) of world bounds; rows count from the bottom.
std::array<double, 4> tileViewTestDisplayBox(vtkRenderer* renderer, const double* bounds) {
  // Corner 0 takes the two minima and corner 1 the two maxima. Two corners are enough while the
  // camera looks straight at the plane with y upwards; with a turned camera they would not enclose
  // the projected box.
  std::array<double, 4> box{};
  for (int corner = 0; corner < 2; ++corner) {
    renderer->SetWorldPoint(bounds[corner], bounds[2 + corner], 0, 1);
    renderer->WorldToDisplay();
    box[2 * corner] = renderer->GetDisplayPoint()[0];
    box[2 * corner + 1] = renderer->GetDisplayPoint()[1];
  }
  return box;
}

TEST_F(TileViewTest, EachImagesLabelSitsInTheStripBelowIt) {
  show();
  fill(2, 0);
  // The two tiles have to stand side by side. The scan below runs over the full picture height in
  // a tile's columns, so a tile above or below would add its own label to the pixels counted as
  // misplaced.
  view_.onTableLayoutChanged(2, 1);
  view_.resetCamera();
  const auto shown = capture("TileView-labels.png");
  const int* size = view_.renderWidget()->renderWindow()->GetSize();
  // The label's blue, (36, 132, 198), anti-aliased against the grey background.
  const auto labelBlue = [&shown](int x, int y) {
    // The pure label colour passes with 198 > 96 and 198 > 152. An even blend with grey halves the
    // differences to 81 and 33 and still passes. Plain grey has equal channels and fails.
    const auto* rgb = static_cast<unsigned char*>(shown->GetScalarPointer(x, y, 0));
    return rgb[2] > rgb[0] + 60 && rgb[2] > rgb[1] + 20;
  };
  for (size_t i = 0; i < 2; ++i) {
    const auto& props = item(i)->getProps(AbstractViewItem::TILE).props;
    // Prop 0 is the image and prop 1 its label; the bounds of prop 0 alone are needed to tell the
    // image from the strip below it.
    ASSERT_EQ(props.size(), 2U);
    const auto image = tileViewTestDisplayBox(view_.renderer(), props[0]->GetBounds());
    const auto tile = tileViewTestDisplayBox(view_.renderer(), item(i)->getBounds(AbstractViewItem::TILE).data());
    // Blue pixels in the tile's columns outside the image (whose colours hold blue too): all in
    // the strip under the image, none beside or above it.
    int inStrip = 0, elsewhere = 0;
    for (int x = static_cast<int>(tile[0]); x < static_cast<int>(tile[2]); ++x) {
      for (int y = 0; y < size[1]; ++y) {
        // One pixel more on each side keeps the blended edge of the image from being counted as
        // label.
        const bool inImage = x >= image[0] - 1 && x <= image[2] + 1 && y >= image[1] - 1 && y <= image[3] + 1;
        if (inImage || !labelBlue(x, y)) continue;
        // The strip reaches from the lower edge of the tile up to the lower edge of the image.
        const bool strip = y >= tile[1] - 1 && y < image[1] - 1;
        // The conditional yields one of the two counters itself, so the increment changes that
        // counter.
        ++(strip ? inStrip : elsewhere);
      }
    }
    // More than a few stray pixels are asked for, so that noise cannot stand in for a label.
    EXPECT_GT(inStrip, 20) << "image " << i;
    EXPECT_EQ(elsewhere, 0) << "image " << i;
  }
}

// An "F" in the label's place reads as printed: its bars reach right from the stem at the top
// and the middle, so the top quarter holds more ink than the bottom one, and the stem's columns
// on the left more than the bars' ends on the right.
TEST_F(TileViewTest, TheLabelReadsUprightFromLeftToRight) {
  // The larger window gives the letter enough pixels to be cut into quarters further down.
  view_.resize(1000, 700);
  show();
  fill(1, 0);
  const auto& props = item(0)->getProps(AbstractViewItem::TILE).props;
  ASSERT_EQ(props.size(), 2U);
  // SafeDownCast gives null when the second prop is not a text actor, and the check after it stops
  // the test before the pointer is used.
  auto* label = vtkTextActor3D::SafeDownCast(props[1]);
  ASSERT_NE(label, nullptr);
  label->SetInput("F");
  view_.onTableLayoutChanged(1, 1);
  view_.resetCamera();
  const auto shown = capture("TileView-label-upright.png");
  const int* size = view_.renderWidget()->renderWindow()->GetSize();
  // The label's blue, (36, 132, 198), and its blends with the grey background; none of the
  // image's colours (it has red 0 or green above blue).
  const auto ink = [&shown](int x, int y) {
    // No image area is left out here, so the colour test has to be stricter than a plain search
    // for blue: red at least 20, then green and blue each more than 20 above the channel before.
    const auto* rgb = static_cast<unsigned char*>(shown->GetScalarPointer(x, y, 0));
    return rgb[0] >= 20 && rgb[1] > rgb[0] + 20 && rgb[2] > rgb[1] + 20;
  };
  // Rows count from the bottom.
  int left = size[0], right = -1, bottom = size[1], top = -1;
  // The limits start the wrong way round, so the first ink pixel sets all four. Without any ink,
  // top - bottom stays negative and the height check after the loop stops the test.
  for (int y = 0; y < size[1]; ++y) {
    for (int x = 0; x < size[0]; ++x) {
      if (!ink(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::min(bottom, y);
      top = std::max(top, y);
    }
  }
  ASSERT_GT(top - bottom, 10) << "a letter tall enough to read";
  // Quarter sizes of the letter's own box. With bottom 100 and top 139 there are 40 rows, so a
  // quarter has 10: the top one is 130 to 139 and the bottom one 100 to 109.
  const int rows = (top - bottom + 1) / 4;
  const int columns = (right - left + 1) / 4;
  int topInk = 0, bottomInk = 0, leftInk = 0, rightInk = 0;
  for (int y = bottom; y <= top; ++y) {
    for (int x = left; x <= right; ++x) {
      if (!ink(x, y)) continue;
      // Each comparison adds 0 or 1. A corner pixel counts in a row quarter and in a column
      // quarter, and a pixel in the middle in none.
      topInk += y > top - rows;
      bottomInk += y < bottom + rows;
      leftInk += x < left + columns;
      rightInk += x > right - columns;
    }
  }
  EXPECT_GT(topInk, 2 * bottomInk) << "upside down: the bars at the bottom";
  EXPECT_GT(leftInk, 2 * rightInk) << "mirrored: the stem on the right";
}

TEST_F(TileViewTest, ANewGridResetsTheCameraAndANewPageDoesNot) {
  show();
  fill(5, 0);
  vtkCamera* camera = view_.renderer()->GetActiveCamera();
  // The sideways view-up serves as a mark: a camera reset puts it back to (0, 1, 0), so its
  // survival shows that no reset took place.
  camera->SetViewUp(1, 0, 0);
  view_.getControlAction()->setPage(2);
  // GetViewUp() returns a pointer to three numbers, and Pointee looks at the first, which is 1 as
  // long as the mark stands.
  EXPECT_THAT(camera->GetViewUp(), testing::Pointee(1.0));
  // One row of five columns replaces the 2 × 2 grid, and that has to reset the camera.
  view_.getControlAction()->setTableLayout(1, 5);
  double up[3];
  camera->GetViewUp(up);
  EXPECT_THAT(up, testing::ElementsAre(0, 1, 0));
}

// `aspect` is the window's width over its height. The expected pair gives rows first, and an empty
// one means that no grid can be computed.
struct TileFitCase {
  const char* name;
  size_t tiles;
  double tileWidth;
  double tileHeight;
  double aspect;
  std::optional<std::pair<size_t, size_t>> rowsAndColumns;
};

class TileViewFit : public testing::TestWithParam<TileFitCase> {};

// The expected rows agree with sqrt(tiles × tileWidth / (tileHeight × aspect)), rounded, and the
// columns with tiles / rows, rounded up. Six squares at aspect 0.25 give sqrt(24) = 4.9, so 5
// rows, and 6 / 5 rounded up gives 2 columns. No tiles, no height or no aspect must give an empty
// result.
TEST_P(TileViewFit, GridFollowsTheWindowsAspect) {
  const auto& c = GetParam();
  EXPECT_EQ(TileView::fitRowsAndColumns(c.tiles, c.tileWidth, c.tileHeight, c.aspect), c.rowsAndColumns);
}

using TileRowsColumns = std::pair<size_t, size_t>;

INSTANTIATE_TEST_SUITE_P(
    Tiles, TileViewFit,
    testing::Values(TileFitCase{"tenWideTilesInAWideWindow", 10, 1000, 500, 2, TileRowsColumns{3, 4}},  // int(sqrt(10) + 0.5)
                    TileFitCase{"fourSquaresInASquare", 4, 100, 100, 1, TileRowsColumns{2, 2}},
                    TileFitCase{"oneTile", 1, 100, 100, 1.5, TileRowsColumns{1, 1}},
                    TileFitCase{"tallWindowStacksRows", 6, 100, 100, 0.25, TileRowsColumns{5, 2}},  // int(sqrt(24) + 0.5)
                    TileFitCase{"noTiles", 0, 100, 100, 1, std::nullopt},
                    TileFitCase{"noHeight", 3, 100, 0, 1, std::nullopt},
                    TileFitCase{"noAspect", 3, 100, 100, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileViewTest, FittingPutsEveryTileOnOnePage) {
  show();
  fill(7, 0);
  ASSERT_EQ(view_.getControlAction()->getPageCount(), 2U);
  // The toolbar makes the control widget for the action, so it is fetched from there. The cast
  // gives null if the action has no such widget.
  auto* control = qobject_cast<TileViewControl*>(view_.toolbar()->widgetForAction(view_.getControlAction()));
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control->findChild<QToolButton*>("fitToScreenButton"), Qt::LeftButton);
  EXPECT_EQ(view_.getControlAction()->getPageCount(), 1U);
  // The shape of the grid depends on the window's size, so the test asks for at least seven cells
  // and not for fixed rows and columns.
  EXPECT_GE(view_.getControlAction()->getColumns() * view_.getControlAction()->getRows(), 7U);
}

TEST_F(TileViewTest, SavesScaleRegionsAndPagingInItsGroupAndRestoresThem) {
  show();
  fill(2, 0);
  view_.onToggleScale(false);
  view_.onRegionInnerChanged(true);
  view_.getControlAction()->setTableLayout(1, 3);
  auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("View"), {}, {});
  tavri::ms::MetaInformation info;
  view_.saveViewState(*bookmark, info);
  // Saving works inside the view's own group. The empty path shows that it came back to the root,
  // where the caller may go on writing.
  EXPECT_EQ(info.getPath(), "");
  EXPECT_EQ(info.getValue("TileView/Scale/Enabled"), "false");
  EXPECT_EQ(info.getValue("TileView/Regions/ShowBorder"), "true");
  EXPECT_EQ(info.getValue("TileView/Regions/ShowInner"), "true");
  // setTableLayout(1, 3) takes rows first, hence three columns and one row.
  EXPECT_EQ(info.getValue("TileView/TileView/#Columns"), "3");
  EXPECT_EQ(info.getValue("TileView/TileView/#Rows"), "1");
  EXPECT_FALSE(info.getValue("TileView/CameraSettings").empty());

  // A second view without items takes the record, so the values read back must come from the
  // record and not from the state of the first view.
  tavri::test::Probe<TileView> restored;
  std::vector<bool> inner;
  // Connected before the restore, as the switch is observed through its signal.
  QObject::connect(&restored, &TileView::showRegionInnerChanged, [&](bool b) { inner.push_back(b); });
  restored.restoreViewState(info);
  EXPECT_EQ(restored.getControlAction()->getColumns(), 3U);
  EXPECT_EQ(restored.getControlAction()->getRows(), 1U);
  EXPECT_THAT(inner, testing::ElementsAre(true));
  // Without a "Regions" group the region switches stay; the scale goes off unless "true".
  info.removeValue("TileView/Regions/ShowBorder");
  info.removeValue("TileView/Regions/ShowInner");
  info.setValue("TileView/Scale/Enabled", "true");
  std::vector<bool> border;
  QObject::connect(&restored, &TileView::showRegionBorderChanged, [&](bool b) { border.push_back(b); });
  restored.restoreViewState(info);
  EXPECT_TRUE(border.empty());
  // Still the single entry from the first restore: without the group the second one sent nothing.
  EXPECT_THAT(inner, testing::ElementsAre(true));
}

struct TileBookmarkCase {
  const char* name;
  const char* columns;
  const char* rows;
  size_t pages;  // of five tiles
};

class TileViewBookmark : public TileViewTest, public testing::WithParamInterface<TileBookmarkCase> {};

// A bookmark with an empty grid must not divide by zero: the grid keeps one column and row.
TEST_P(TileViewBookmark, RestoresTheGridAtLeastOneByOne) {
  fill(5, 0);
  tavri::ms::MetaInformation info;
  info.setValue("TileView/TileView/#Columns", GetParam().columns);
  info.setValue("TileView/TileView/#Rows", GetParam().rows);
  info.setValue("TileView/TileView/Page", "1");
  view_.restoreViewState(info);
  EXPECT_EQ(view_.getControlAction()->getPageCount(), GetParam().pages);
  EXPECT_EQ(view_.getTileCount(), 5U);
  EXPECT_EQ(tile(4), (Tile{1, 0}));
}

// With at least one column and one row, the pages are five tiles over the cells, rounded up: 0 × 1
// counts as one cell and gives 5 pages, 3 × 0 as three cells and gives 2, and 3 × 2 has six cells
// and gives 1.
INSTANTIATE_TEST_SUITE_P(Grids, TileViewBookmark,
                         testing::Values(TileBookmarkCase{"zeroColumns", "0", "1", 5},
                                         TileBookmarkCase{"zeroRows", "3", "0", 2},
                                         TileBookmarkCase{"threeByTwo", "3", "2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
