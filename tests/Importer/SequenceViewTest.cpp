/*
 * Drives a SequenceView together with an Importer and checks where data sets land, what is painted
 * and which signals come out. The tests put in-memory sources in through addSource, which hands
 * each to the importer first and then shows it in the view under the same id. Results are read
 * back on both sides, as shape rectangles in the scene and as world transforms in the importer,
 * and the two have to agree. Tests that choose the places themselves turn tiling off before they
 * add anything. Two tests go down to pixels, in the grabbed viewport and in the image from
 * getGlobalImage.
 */
#include <QDir>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Common/TransformConversions.h"
#include "Common/ZoomableGraphicsView.h"
#include "Importer/SequenceItem.h"
#include "Importer/SequenceView.h"
#include "tavri/ms/importer/Importer.h"
#include "tests/Importer/ImporterGuiFixture.h"

namespace {

using namespace tavri::test::importergui;
using tavri::ms::TransformMatrix;
using tavri::ms::importer::Importer;
using tavri::ms::importer::SourceId;

class SequenceViewTest : public testing::Test {
protected:
  // The view needs a size and has to be shown because zoom, grabbed pixels and the size of the
  // global image are all measured on its viewport.
  SequenceViewTest() {
    view.resize(400, 300);
    view.show();
  }

  /// A data set whose raster is the world frame: one region and, when a colour is given, an
  /// image of that colour 100 × 50 pixels around it.
  SourceId addSource(double width, double height, QColor image = QColor()) {
    // The name comes from the number of sources already held: s0, s1 and so on.
    auto source = memorySource("s" + std::to_string(importer.getSources().size()),
                               {region("r", polygons({rectangle(10, 10, width, height)}), {1})});
    source->withRasterTransform(0, TransformMatrix());
    if (image.isValid()) source->addOpticalImage(pngImage("image", 100, 50, image));
    // The importer takes the source over here, so the id is the handle used from now on, and the
    // view can look the source up by it.
    const SourceId id = importer.addSource(std::move(source));
    view.addSource(&importer, id);
    return id;
  }

  // The top left corner is the one with the smallest y, which a y-up view shows at the bottom. A
  // 100 × 50 region in the first cell gives y from 0 to 50.
  QRectF shapeInScene(SourceId id) const {
    const SequenceItem& item = *view.getItem(id);
    return item.mapToScene(item.shape().boundingRect()).boundingRect();
  }

  QToolButton* button(const char* name) const { return view.findChild<QToolButton*>(name); }

  // The view is given a pointer to the importer, so it is declared after it and destroyed before
  // it.
  Importer importer;
  SequenceView view;
};

TEST_F(SequenceViewTest, ThreeSourcesTileInOneColumnFourInTwo) {
  std::vector<SourceId> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(addSource(100, 50));
  // Cells of 101 × 50.5: the largest shape times 1.01; rows go down the y-up view.
  EXPECT_EQ(shapeInScene(ids[0]).topLeft(), QPointF(0, 0));
  EXPECT_NEAR(shapeInScene(ids[1]).y(), -50.5, 1e-4);
  EXPECT_NEAR(shapeInScene(ids[2]).y(), -101.0, 1e-4);
  EXPECT_EQ(shapeInScene(ids[2]).x(), 0.0);
  // The item's place is the source's world transform: the region at (10, 10) went to (0, -101).
  const TransformMatrix& world = importer.getSourceTransform(ids[2]);
  // The translation is the target corner less the region's own corner: 0 - 10 = -10 in x and -101
  // - 10 = -111 in y.
  EXPECT_NEAR(world(0, 3), -10.0, 1e-4);
  EXPECT_NEAR(world(1, 3), -111.0, 1e-4);

  ids.push_back(addSource(100, 50));
  // The cells fill row by row. The fourth source also moves those already placed: the second goes
  // from (0, -50.5) to (101, 0).
  const std::vector<QPointF> corners{{0, 0}, {101, 0}, {0, -50.5}, {101, -50.5}};
  for (std::size_t k = 0; k < ids.size(); ++k) {
    EXPECT_NEAR(QLineF(shapeInScene(ids[k]).topLeft(), corners[k]).length(), 0.0, 1e-4) << k;
  }
  EXPECT_FALSE(view.hasIntersections());
}

TEST_F(SequenceViewTest, LargestItemSetsTheCellSize) {
  const SourceId small = addSource(10, 10);
  const SourceId large = addSource(200, 100);
  // The row height is 100 × 1.01 = 101, although the item in the first row is only 10 high.
  EXPECT_NEAR(shapeInScene(large).y(), -101.0, 1e-4);
  EXPECT_EQ(shapeInScene(small).topLeft(), QPointF(0, 0));
}

TEST_F(SequenceViewTest, ZoomInThenOutRestoresTheScale) {
  addSource(100, 50);
  const QTransform before = view.getGraphicsView()->transform();
  button("zoomIn")->click();
  // Both axes scale by 1.15. Multiplying keeps the negative sign of m22, so the y axis stays up.
  EXPECT_NEAR(view.getGraphicsView()->transform().m11(), before.m11() * 1.15, 1e-9);
  EXPECT_NEAR(view.getGraphicsView()->transform().m22(), before.m22() * 1.15, 1e-9);
  button("zoomOut")->click();
  EXPECT_NEAR(view.getGraphicsView()->transform().m11(), before.m11(), 1e-9);
  EXPECT_NEAR(view.getGraphicsView()->transform().m22(), before.m22(), 1e-9);
  EXPECT_LT(view.getGraphicsView()->transform().m22(), 0.0);  // y up
}

TEST_F(SequenceViewTest, MirroringTwiceRestoresTheItem) {
  const SourceId id = addSource(100, 50);
  SequenceItem& item = *view.getItem(id);
  // A copy taken before the clicks, against which every later state is compared.
  const QTransform original = item.transform();
  button("fliplrButton")->click();
  EXPECT_EQ(item.transform(), original);  // nothing selected

  view.select(id);
  button("fliplrButton")->click();
  EXPECT_NEAR(item.transform().m11(), -original.m11(), 1e-12);
  // In the scene the region covers x from 0 to 100; mirrored about x = 50 it covers the same
  // range, so only the sign of m11 tells the two states apart.
  EXPECT_EQ(shapeInScene(id), QRectF(0, 0, 100, 50));  // mirrored about its own centre
  // The mirroring has to reach the importer too, not only the item on the screen.
  EXPECT_NEAR(importer.getSourceTransform(id)(0, 0), -1.0, 1e-12);
  button("fliplrButton")->click();
  EXPECT_EQ(item.transform(), original);

  button("flipudButton")->click();
  EXPECT_NEAR(item.transform().m22(), -original.m22(), 1e-12);
  button("flipudButton")->click();
  EXPECT_EQ(item.transform(), original);
}

TEST_F(SequenceViewTest, IgnoresIdsItDoesNotShow) {
  const SourceId id = addSource(100, 50);
  // Kept alive here but not added to the importer or the view, so its address is a valid id that
  // neither knows.
  auto other = memorySource("other", {});
  const SourceId unknown = other.get();
  view.removeSource(unknown);
  view.showRegion(unknown, nullptr);
  view.hideRegion(unknown, nullptr);
  view.ignoreRegionForShape(unknown, nullptr, true);
  view.setImageIndex(unknown, 3);
  view.setWorldTransform(unknown, QTransform());
  // An unknown id yields 0, while a shown source without an image yields -1, so 0 alone does not
  // prove that there is an image.
  EXPECT_EQ(view.getImageIndex(unknown), 0);
  EXPECT_EQ(view.getImageIndex(id), -1);
  ASSERT_NE(view.getItem(id), nullptr);

  view.removeSource(id);
  EXPECT_EQ(view.getItem(id), nullptr);
  EXPECT_TRUE(view.getScene()->items().isEmpty());
}

TEST_F(SequenceViewTest, SelectReportsOneChange) {
  const SourceId first = addSource(100, 50);
  const SourceId second = addSource(100, 50);
  QSignalSpy clicked(&view, &SequenceView::sourceClicked);
  view.select(first);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<SourceId>(), first);
  // Selecting what is already selected must stay silent; the signal stands for a change, not for a
  // call.
  view.select(first);
  EXPECT_EQ(clicked.count(), 1);
  view.select(second);
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked.at(1).at(0).value<SourceId>(), second);
  view.select(nullptr);
  ASSERT_EQ(clicked.count(), 3);
  EXPECT_EQ(clicked.at(2).at(0).value<SourceId>(), nullptr);
}

TEST_F(SequenceViewTest, OnlyShapesCountAsIntersections) {
  // Pictures of 100 × 50 around regions of 20 × 20: placed 30 apart, the pictures overlap, the
  // regions do not.
  view.setTilingEnabled(false);
  const SourceId a = addSource(20, 20, Qt::red);
  const SourceId b = addSource(20, 20, Qt::green);
  QTransform shifted;
  shifted.translate(30, 0);
  view.setWorldTransform(b, shifted);
  // Cropping changes how much of the pictures is painted, so the answer must be the same with the
  // button on and off.
  for (bool cropped : {true, false}) {
    button("cropButton")->setChecked(cropped);
    EXPECT_FALSE(view.hasIntersections()) << cropped;
  }
  // The shift is now 30 - 15 = 15, so b's region covers x from 25 to 45 and overlaps a's, from 10
  // to 30. The transform replaces the earlier one; added to it, the shift would be 45 and nothing
  // would overlap.
  shifted.translate(-15, 0);
  view.setWorldTransform(b, shifted);
  EXPECT_TRUE(view.hasIntersections());
  EXPECT_FALSE(view.getItem(a)->collidingOtherItems().isEmpty());
}

TEST_F(SequenceViewTest, TintFollowsTheOverlapsAsDataSetsMove) {
  view.setTilingEnabled(false);
  const SourceId a = addSource(40, 40, Qt::white);
  const SourceId b = addSource(40, 40, Qt::white);
  // The pictures are white, so an untinted centre has green at 255. A tint leaves red full and
  // pulls green below 235.
  const auto tintedAt = [this](SourceId id) {
    // The centre of the region as the view shows it now.
    const QImage shown = view.getGraphicsView()->viewport()->grab().toImage();
    const QPointF centre = view.getItem(id)->mapToScene(view.getItem(id)->shape().boundingRect().center());
    const QColor colour = shown.pixelColor(view.getGraphicsView()->mapFromScene(centre));
    return colour.red() == 255 && colour.green() < 235;
  };
  view.resetZoom();
  EXPECT_TRUE(tintedAt(a));  // both on the same place
  EXPECT_TRUE(tintedAt(b));
  // The view keeps its scale and place: only the tint changes where a shows.
  QTransform away;
  away.translate(100, 0);
  // b's region moves to x from 110 to 150, clear of a's at 10 to 50.
  view.setWorldTransform(b, away);
  EXPECT_TRUE(view.getItem(a)->collidingOtherItems().isEmpty());
  EXPECT_FALSE(tintedAt(a));
  view.setWorldTransform(b, QTransform());
  EXPECT_TRUE(tintedAt(a));
  // Removing a data set has to refresh the ones that stay, as moving it does.
  view.removeSource(b);
  EXPECT_FALSE(tintedAt(a));
}

TEST_F(SequenceViewTest, GlobalImageShowsTheCroppedDataSetsAtTheirPlaces) {
  const SourceId a = addSource(90, 20, Qt::red);
  const SourceId b = addSource(40, 20, Qt::blue);
  // Cropping off and a selected item are the opposite of what the image needs, so the checks below
  // show what getGlobalImage changes.
  button("cropButton")->setChecked(false);
  view.select(a);
  QSignalSpy clicked(&view, &SequenceView::sourceClicked);

  const auto [image, sceneToImage] = view.getGlobalImage();
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<SourceId>(), nullptr);
  // After the call the items clip to their shapes, the selection is gone and the crop button still
  // stands unchecked.
  EXPECT_TRUE(view.getItem(a)->flags() & QGraphicsItem::ItemClipsToShape);
  EXPECT_TRUE(view.getItem(b)->flags() & QGraphicsItem::ItemClipsToShape);
  EXPECT_FALSE(button("cropButton")->isChecked());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  const QRect inView = view.getGraphicsView()->mapFromScene(view.getScene()->sceneRect()).boundingRect();
  // Four image pixels for each view pixel in both directions.
  EXPECT_EQ(image.size(), inView.size() * 4);
  QDir().mkpath(TAVRI_IMPORTER_SCREENSHOT_DIR);
  image.save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR) + "/SequenceViewGlobalImage.png");

  const QTransform toImage = toQTransform(sceneToImage);
  // Goes from the source's own coordinates to the scene by its world transform, then to image
  // pixels by the returned matrix.
  const auto colourAt = [&](SourceId id, QPointF world) {
    const QPointF scenePoint = toQTransform(importer.getSourceTransform(id)).map(world);
    return image.pixelColor(toImage.map(scenePoint).toPoint());
  };
  // Inside the regions the images show; b's image beside its region is cut off, though the
  // scene reaches there (a is wider).
  EXPECT_EQ(colourAt(a, QPointF(80, 20)), QColor(Qt::red));
  EXPECT_EQ(colourAt(b, QPointF(30, 20)), QColor(Qt::blue));
  const QPoint beside = toImage.map(toQTransform(importer.getSourceTransform(b)).map(QPointF(80, 20))).toPoint();
  // Has to hold first, because a pixel outside the image has no colour to compare.
  ASSERT_TRUE(image.rect().contains(beside));
  EXPECT_EQ(image.pixelColor(beside).alpha(), 0);
}

}  // namespace
