/*
 * Checks the graphics item that shows one source of the importer: its picture, its region
 * outlines, its shape and its answer to the mouse. Each test builds a source in memory, hands it
 * to the importer and makes the item from the id it gets back. The first fixture reads the item
 * directly or renders its scene, while the second adds a view with y pointing up and sends mouse
 * events through it. A drag ends in the source's transform inside the importer, so those tests
 * compare that transform with the place where a world point shows in the scene.
 */
#include <QApplication>
#include <QDir>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Importer/SequenceItem.h"
#include "tavri/ms/importer/Importer.h"
#include "tests/Importer/ImporterGuiFixture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using namespace tavri::test::importergui;
using tavri::ms::TransformMatrix;
using tavri::ms::importer::Importer;
using tavri::ms::importer::SourceId;

// Scales x and y alike and then shifts, with the shift in the fourth column. With scale 2 and dx
// 100, x = 0.5 goes to 2 × 0.5 + 100 = 101.
TransformMatrix sequenceItemTestMatrix(double scale, double dx, double dy) {
  TransformMatrix matrix;
  matrix(0, 0) = scale;
  matrix(1, 1) = scale;
  matrix(0, 3) = dx;
  matrix(1, 3) = dy;
  return matrix;
}

// The items are locals of the tests and keep working with the importer they were given, which as a
// fixture member outlives them. The same holds for the scene.
class SequenceItemTest : public testing::Test {
protected:
  /// A source whose raster is the world frame, with one region per rectangle.
  SourceId addSource(const std::vector<RegionPtr>& regions, int images = 0) {
    // With the identity as raster transform, the coordinates a test writes for a rectangle are
    // world coordinates.
    auto source = memorySource("data set", regions);
    source->withRasterTransform(0, TransformMatrix());
    // The placements differ by 50 in x, so the position of the item tells which image it shows.
    for (int i = 0; i < images; ++i) {
      // Image i: 40 × 20 pixels of 2 µm, placed at (100 + 50i, 0).
      source->addOpticalImage(pngImage("image", 40, 20, Qt::blue, sequenceItemTestMatrix(2, 100 + 50 * i, 0)));
    }
    // The source moves into the importer, and from here on the id is the only handle a test has on
    // it.
    return importer.addSource(std::move(source));
  }

  /// Where a world point of the source shows in the scene, read through the item's transforms.
  static QPointF shownAt(const SequenceItem& item, QPointF world) {
    // QTransform products apply the left factor first, so this is picture to image to world, and
    // the inverse leads from the world point to a picture pixel. The item's own position and
    // rotation come in only with mapToScene. As the shown picture is part of the chain, the result
    // can be compared across image indexes.
    const QPointF picture = (item.getPictureToImage() * item.getImageToWorld()).inverted().map(world);
    return item.mapToScene(picture);
  }

  Importer importer;
  QGraphicsScene scene;
};

// A source without images gets a drawn picture as large as the bounds of its regions, here one
// pixel for each world unit. The index -1 stands for this placeholder.
TEST_F(SequenceItemTest, PlaceholderCoversTheRegionsOnACheckerboard) {
  const SourceId id = addSource({region("r", polygons({rectangle(20, 30, 200, 100)}), {1})});
  SequenceItem item(&importer, id);
  EXPECT_EQ(item.getImageIndex(), -1);
  ASSERT_EQ(item.getPicture().size(), QSize(200, 100));
  // The picture starts at (0, 0) in item coordinates and the offset of the regions is in the
  // item's transform, so (200, 100) shows at (220, 130).
  EXPECT_EQ(item.mapToScene(QPointF(0, 0)), QPointF(20, 30));
  EXPECT_EQ(item.mapToScene(QPointF(200, 100)), QPointF(220, 130));
  const QImage picture = item.getPicture().toImage();
  // The colour changes between 5 and 15 along x as well as along y, which tells a checkerboard
  // from stripes. The black pixel at x = 0 belongs to the frame.
  EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(picture.pixelColor(15, 5), QColor(Qt::lightGray));
  EXPECT_EQ(picture.pixelColor(5, 15), QColor(Qt::lightGray));
  EXPECT_EQ(picture.pixelColor(0, 50), QColor(Qt::black));
  EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 200, 100));
}

TEST_F(SequenceItemTest, IndexesOutsideTheImagesShowThePlaceholder) {
  const SourceId id = addSource({region("r", polygons({rectangle(0, 0, 80, 40)}), {1})}, 2);
  // The regions are 80 by 40 and the images 40 by 20, so the size of the picture shows which of
  // the two is on display.
  SequenceItem item(&importer, id);
  EXPECT_EQ(item.getImageIndex(), 0);
  EXPECT_EQ(item.getPicture().size(), QSize(40, 20));
  // Pixel (0, 0) of image 0 moves half a pixel before its transform: 2 × 0.5 + 100.
  EXPECT_EQ(item.mapToScene(QPointF(0, 0)), QPointF(101, 1));
  // One index below the range and the first one past its end. Both are stored as -1 and not as
  // given.
  for (int index : {-5, 2}) {
    item.setImageIndex(index);
    EXPECT_EQ(item.getImageIndex(), -1) << index;
    EXPECT_EQ(item.getPicture().size(), QSize(80, 40)) << index;
  }
  item.setImageIndex(1);
  EXPECT_EQ(item.getImageIndex(), 1);
  // Image 1 is placed at 150, so its first pixel shows at 2 × 0.5 + 150 = 151, and at 2 × 0.5 = 1
  // in y.
  EXPECT_EQ(item.mapToScene(QPointF(0, 0)), QPointF(151, 1));
}

TEST_F(SequenceItemTest, UnreadableImageKeepsItsIndexBehindThePlaceholder) {
  auto source = memorySource("broken", {region("r", polygons({rectangle(0, 0, 30, 30)}), {1})});
  source->withRasterTransform(0, TransformMatrix());
  // Four letters under the name of an image format: the source has an image at index 0, but it
  // cannot be decoded.
  source->addOpticalImage(tavri::ms::importer::SourceOpticalImage(
      "junk", TransformMatrix(), tavri::ms::ImageRecord{{'n', 'o', 'p', 'e'}, "PNG"}));
  const SourceId id = importer.addSource(std::move(source));
  tavri::test::ScriptedPrompts prompts;  // the loader reports the unreadable bytes itself
  // The answer is queued before the item is made, because loading the image opens a message box
  // that would otherwise wait for a user.
  prompts.answer(QMessageBox::Ok);
  SequenceItem item(&importer, id);
  // The index stays 0, unlike for an index out of range. So -1 means that no image is chosen, and
  // a failed image has to be told by its picture.
  EXPECT_EQ(item.getImageIndex(), 0);
  EXPECT_EQ(item.getPicture().size(), QSize(30, 30));
  // A single box, although the picture has been asked for as well: the failure is not reported
  // again.
  ASSERT_EQ(prompts.boxes().size(), 1u);
}

// With neither images nor regions there are no bounds to draw a placeholder in, so the picture is
// null and the shape is empty.
TEST_F(SequenceItemTest, SourceWithoutRegionsHasNoPictureAndNoShape) {
  const SourceId id = addSource({});
  SequenceItem item(&importer, id);
  EXPECT_TRUE(item.getPicture().isNull());
  EXPECT_TRUE(item.shape().isEmpty());
}

TEST_F(SequenceItemTest, OutlinesStartHiddenAndFollowShowAndHide) {
  const RegionPtr a = region("a", polygons({rectangle(0, 0, 40, 40)}), {1});
  const RegionPtr child = region("child", polygons({rectangle(5, 5, 10, 10)}), {2});
  // The child hangs below b in the source, yet its outline must be a direct child of the item.
  // Otherwise hiding b would hide it too, as Qt hides child items with their parent.
  const RegionPtr b = region("b", polygons({rectangle(50, 0, 40, 40)}), {3}, {child}, "#00ff00");
  SequenceItem item(&importer, addSource({a, b}));
  for (const RegionPtr& r : {a, b, child}) {
    ASSERT_NE(item.getOutline(r), nullptr);
    EXPECT_FALSE(item.getOutline(r)->isVisible());
    EXPECT_EQ(item.getOutline(r)->parentItem(), &item);
  }
  EXPECT_EQ(item.getOutline(b)->pen().color(), QColor("#00ff00"));
  // The fill is the region's colour at half opacity, so the picture stays visible below it.
  EXPECT_EQ(item.getOutline(b)->brush().color(), QColor(0, 255, 0, 128));

  // Null has a meaning only for hiding. Here it shows nothing, while hideRegion with null further
  // down hides every outline.
  item.showRegion(nullptr);
  EXPECT_FALSE(item.getOutline(a)->isVisible());
  item.showRegion(a);
  item.showRegion(child);
  EXPECT_TRUE(item.getOutline(a)->isVisible());
  // Hiding one region leaves the others as they are, so the child stays visible.
  item.hideRegion(a);
  EXPECT_FALSE(item.getOutline(a)->isVisible());
  EXPECT_TRUE(item.getOutline(child)->isVisible());
  item.showRegion(a);
  item.hideRegion(nullptr);
  EXPECT_FALSE(item.getOutline(a)->isVisible());
  EXPECT_FALSE(item.getOutline(child)->isVisible());
}

TEST_F(SequenceItemTest, HolesAreLeftOutOfTheOutline) {
  tavri::ms::PolygonSet outline = polygons({rectangle(0, 0, 100, 100), rectangle(40, 40, 20, 20)});
  // Index 1 is the second polygon, the square from 40 to 60. The point (50, 50) lies in it and
  // (20, 20) in the ring around it.
  outline.setOrientation(1, false);  // the inner rectangle is a hole
  const RegionPtr r = region("ring", outline, {1});
  SequenceItem item(&importer, addSource({r}));
  const QPainterPath path = item.getOutline(r)->path();
  EXPECT_TRUE(path.contains(QPointF(20, 20)));
  EXPECT_FALSE(path.contains(QPointF(50, 50)));
  // The shape must leave out the hole as well as the drawn path does, since Qt uses the shape for
  // mouse hits and collisions.
  EXPECT_FALSE(item.shape().contains(QPointF(50, 50)));
  EXPECT_TRUE(item.shape().contains(QPointF(20, 20)));
}

TEST_F(SequenceItemTest, ShapeIsTheUnionOfRegionsTakenIntoTheImport) {
  const RegionPtr a = region("a", polygons({rectangle(0, 0, 40, 40)}), {1});
  const RegionPtr b = region("b", polygons({rectangle(60, 0, 40, 40)}), {2});
  SequenceItem item(&importer, addSource({a, b}));
  EXPECT_TRUE(item.shape().contains(QPointF(20, 20)));
  EXPECT_TRUE(item.shape().contains(QPointF(80, 20)));
  // The point lies in the gap from 40 to 60. It is inside the common bounding rectangle, so it
  // tells a true union from a box around both regions.
  EXPECT_FALSE(item.shape().contains(QPointF(50, 20)));

  // Leaving out both regions empties the shape, and taking b back in restores only b. The flag is
  // thus kept for each region, and the shape follows every change.
  item.ignoreRegionForShape(a, true);
  item.ignoreRegionForShape(b, true);
  EXPECT_TRUE(item.shape().isEmpty());
  item.ignoreRegionForShape(b, false);
  EXPECT_FALSE(item.shape().contains(QPointF(20, 20)));
  EXPECT_TRUE(item.shape().contains(QPointF(80, 20)));
  EXPECT_EQ(item.shape().boundingRect(), QRectF(60, 0, 40, 40));
}

TEST_F(SequenceItemTest, ManyPolygonsAreOutlinedByTheirBoundingRectangle) {
  tavri::ms::PolygonSet many;
  // Unit squares at a distance of 3, 40 in a row: 1001 of them fill 25 rows and put one square
  // into the next. The last column ends at 3 × 39 + 1 = 118 and the last row at 3 × 25 + 1 = 76.
  for (int i = 0; i < 1001; ++i) many.addPolygon(rectangle(3 * (i % 40), 3 * (i / 40), 1, 1));
  const RegionPtr r = region("dots", many, {1});
  SequenceItem item(&importer, addSource({r}));
  const QPainterPath path = item.getOutline(r)->path();
  // The squares next to the origin cover 0 to 1 and 3 to 4, so this point is inside the path only
  // if the path is the rectangle around all of them.
  EXPECT_TRUE(path.contains(QPointF(1.5, 1.5)));  // between two dots
  EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 118, 76));
}

TEST_F(SequenceItemTest, PlaceholderTextReadsUprightWhenYPointsUp) {
  // The first line is long, the second (the name) a single letter: upright, the upper half of
  // the picture as the y-up view shows it holds most of the text.
  auto source = memorySource("x", {region("r", polygons({rectangle(0, 0, 400, 100)}), {1})});
  source->withRasterTransform(0, TransformMatrix());
  SequenceItem item(&importer, importer.addSource(std::move(source)));
  // Flipping the picture top to bottom gives what a view with y pointing up shows. The text must
  // therefore be drawn upside down in the picture itself.
  const QImage shown = item.getPicture().toImage().mirrored(false, true);
  const auto darkPixels = [&shown](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      // Five pixels are left out at each side to keep the frame out of the count. The limit of 100
      // passes over the checkerboard, whose darker colour has the grey value 192.
      for (int x = 5; x < shown.width() - 5; ++x) count += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    }
    return count;
  };
  const int upper = darkPixels(5, 50);
  const int lower = darkPixels(50, 95);
  // Upside down text would put the long line into the lower half and turn the relation round. The
  // second check makes sure that the short line is drawn at all.
  EXPECT_GT(upper, 3 * lower);
  EXPECT_GT(lower, 0);
}

TEST_F(SequenceItemTest, OverlappingShapesPaintTheRedTint) {
  // Two white pictures whose regions overlap, and a third that only touches its own outlines.
  const auto whiteSource = [this](double x) {
    auto source = memorySource("s", {region("r", polygons({rectangle(x, 0, 40, 40)}), {1})});
    source->withRasterTransform(0, TransformMatrix());
    // The offset of -0.5 cancels the half pixel the item adds: 0.5 + x - 0.5 = x. The white
    // picture then covers its region exactly.
    source->addOpticalImage(pngImage("white", 40, 40, Qt::white, sequenceItemTestMatrix(1, x - 0.5, -0.5)));
    return importer.addSource(std::move(source));
  };
  // The regions span x from 0 to 40, 30 to 70 and 200 to 240, so the first two overlap from 30 to
  // 40 and the third stands apart.
  SequenceItem a(&importer, whiteSource(0));
  SequenceItem b(&importer, whiteSource(30));
  SequenceItem alone(&importer, whiteSource(200));
  scene.setItemIndexMethod(QGraphicsScene::NoIndex);  // as the sequence view's scene
  for (SequenceItem* item : {&a, &b, &alone}) scene.addItem(item);
  EXPECT_TRUE(b.collidingOtherItems().contains(&a));
  EXPECT_TRUE(a.collidingOtherItems().contains(&b));
  alone.showRegion(nullptr);
  // Null shows nothing, so each region of the lone source is shown by name.
  for (const auto& region : importer.getSource(alone.getSourceId()).getRegions()) alone.showRegion(region);

  // QImage does not create folders when it saves, so the folder has to be there first.
  QDir().mkpath(TAVRI_IMPORTER_SCREENSHOT_DIR);
  QImage rendered(260, 40, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels. Black also sets the places no item paints apart from the
  // white pictures.
  rendered.fill(Qt::black);
  {
    QPainter painter(&rendered);
    // Source and target rectangle are equal, so a pixel of the result has the coordinates of the
    // scene point it shows.
    scene.render(&painter, QRectF(0, 0, 260, 40), QRectF(0, 0, 260, 40));
  }
  rendered.save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR) + "/SequenceItemOverlap.png");
  // The point at x = 10 lies in a but outside the overlap, which begins at 30: the tint covers the
  // whole item and not just the common part. Over white it leaves red at 255 and lowers green and
  // blue by the same amount.
  const QColor tinted = rendered.pixelColor(10, 20);
  EXPECT_EQ(tinted.red(), 255);
  EXPECT_LT(tinted.green(), 235);
  EXPECT_EQ(tinted.green(), tinted.blue());
  EXPECT_EQ(rendered.pixelColor(60, 20), tinted);  // b is tinted as well
  // The lone item's outline (half transparent red over white) and no tint beside it.
  EXPECT_TRUE(a.collidingOtherItems().contains(&b));
  EXPECT_TRUE(alone.collidingOtherItems().isEmpty());
  for (SequenceItem* item : {&a, &b, &alone}) scene.removeItem(item);
}

// Adds a shown view, so that mouse events take the real way from the viewport through the scene to
// the item.
class SequenceItemMouseTest : public SequenceItemTest {
protected:
  SequenceItemMouseTest() {
    // Mirrors y: a larger scene y lies higher on the screen, and a drag down the screen lowers y
    // in the scene.
    view.setTransform(QTransform::fromScale(1, -1));
    view.resize(400, 400);
    // A fixed rectangle keeps the view from following the bounds of the items, so a screen point
    // stands for the same scene point before and after a drag.
    view.setSceneRect(-200, -200, 600, 600);
    view.show();
  }

  // The result is in whole viewport pixels. A test that needs the exact distance has to map the
  // pixels back to the scene.
  QPoint onScreen(const QPointF& scenePoint) const { return view.mapFromScene(scenePoint); }

  void drag(const QPoint& from, const QPoint& to, Qt::MouseButton button) {
    QTest::mousePress(view.viewport(), button, Qt::NoModifier, from);
    // A move changes no button, so the button argument is NoButton and the one held down goes into
    // the set of pressed buttons, by which the item can tell a left drag from a right one. The
    // event is sent directly and so is handled before the release.
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), button, Qt::NoModifier, to);
  }

  // A member of the derived fixture, so it is made after the scene it shows and destroyed before
  // it.
  QGraphicsView view{&scene};
};

TEST_F(SequenceItemMouseTest, DragStoresTheWorldTransformAlone) {
  const SourceId id = addSource({region("r", polygons({rectangle(100, 0, 80, 40)}), {1})}, 2);
  SequenceItem item(&importer, id);
  scene.addItem(&item);
  const QPoint start = onScreen(shownAt(item, QPointF(140, 20)));
  // The drag starts in the middle of the region, as a press outside the shape would not reach the
  // item.
  drag(start, start + QPoint(30, 20), Qt::LeftButton);

  // Taken from the pixels really used, so rounding in onScreen does not enter the comparison.
  const QPointF moved = view.mapToScene(start + QPoint(30, 20)) - view.mapToScene(start);
  const TransformMatrix& world = importer.getSourceTransform(id);
  EXPECT_NEAR(world(0, 3), moved.x(), 1e-9);
  EXPECT_NEAR(world(1, 3), moved.y(), 1e-9);
  // The image on show has scale 2 and its own offset. Neither may end up in the source's
  // transform, which holds the drag alone.
  EXPECT_NEAR(world(0, 0), 1.0, 1e-12);
  EXPECT_NEAR(world(1, 1), 1.0, 1e-12);
  EXPECT_NEAR(world(0, 1), 0.0, 1e-12);
  EXPECT_NEAR(moved.y(), -20.0, 1e-9);  // the view's y axis points up

  const QPointF expected = QPointF(140, 20) + moved;
  EXPECT_NEAR(QLineF(shownAt(item, QPointF(140, 20)), expected).length(), 0.0, 1e-9);
  // Another image, or the placeholder, brings another picture and another transform, but the
  // source has been moved as a whole. The point (140, 20) must stay at (170, 0).
  item.setImageIndex(1);
  EXPECT_NEAR(QLineF(shownAt(item, QPointF(140, 20)), expected).length(), 0.0, 1e-9);
  item.setImageIndex(-1);
  EXPECT_NEAR(QLineF(shownAt(item, QPointF(140, 20)), expected).length(), 0.0, 1e-9);
  scene.removeItem(&item);
}

TEST_F(SequenceItemMouseTest, RightDragRotatesAboutTheShapeCentre) {
  const SourceId id = addSource({region("r", polygons({rectangle(0, 0, 100, 100)}), {1})});
  SequenceItem item(&importer, id);
  scene.addItem(&item);
  // A quarter turn about the centre (50, 50): from straight above it to its side.
  drag(onScreen(QPointF(50, 90)), onScreen(QPointF(90, 50)), Qt::RightButton);
  // The centre is the fixed point of the rotation, so it must still show at (50, 50).
  EXPECT_NEAR(QLineF(item.mapToScene(item.shape().boundingRect().center()), QPointF(50, 50)).length(), 0.0, 1e-9);
  const QPointF corner = shownAt(item, QPointF(0, 0));
  // angleTo runs from 0 to 360, so a quarter turn reads as 90 or 270 depending on its direction.
  // Taking the smaller of the two ways round accepts both.
  const double angle = QLineF(QPointF(50, 50), corner).angleTo(QLineF(QPointF(50, 50), QPointF(0, 0)));
  EXPECT_NEAR(std::min(angle, 360.0 - angle), 90.0, 1e-6);
  const TransformMatrix& world = importer.getSourceTransform(id);
  // The entry is the sine of the angle up to its sign, and its size is 1 for a quarter turn.
  EXPECT_NEAR(std::abs(world(0, 1)), 1.0, 1e-9);
  scene.removeItem(&item);
}

TEST_F(SequenceItemMouseTest, PressSelectsOnceAndBringsToFront) {
  SequenceItem first(&importer, addSource({region("r", polygons({rectangle(0, 0, 100, 100)}), {1})}));
  SequenceItem second(&importer, addSource({region("r", polygons({rectangle(0, 0, 100, 100)}), {2})}));
  scene.addItem(&first);
  scene.addItem(&second);
  // The second item is selected before the counter is connected, so the count covers only what the
  // presses cause.
  second.setSelected(true);
  second.setZValue(1);
  int selectionChanges = 0;
  QObject::connect(&scene, &QGraphicsScene::selectionChanged, [&] { ++selectionChanges; });

  const QPoint inside = onScreen(QPointF(50, 50));
  first.setZValue(2);  // on top, so the press reaches it
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_TRUE(first.isSelected());
  EXPECT_FALSE(second.isSelected());
  // Clearing the old selection and setting the new one must reach listeners as one change, not as
  // two.
  EXPECT_EQ(selectionChanges, 1);
  EXPECT_EQ(first.cursor().shape(), Qt::ClosedHandCursor);
  // The press assigns the z values anew: the pressed item drops from 2 to 1 and the other goes to
  // 0, so repeated presses do not let the values grow.
  EXPECT_EQ(first.zValue(), 1);
  EXPECT_EQ(second.zValue(), 0);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(first.cursor().shape(), Qt::OpenHandCursor);

  // The value 0.5 still lies below the first item, so the press reaches that one again. It would
  // be overwritten if the order were assigned anew.
  second.setZValue(0.5);
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
  // The item is selected already, so this press changes nothing: the cursor stays open, the z
  // values stay and no signal comes.
  EXPECT_EQ(first.cursor().shape(), Qt::OpenHandCursor);
  EXPECT_EQ(second.zValue(), 0.5);
  EXPECT_EQ(selectionChanges, 1);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
  // The items leave the scene while the counter is still alive, since removing a selected item can
  // raise the signal whose handler writes to it.
  scene.removeItem(&first);
  scene.removeItem(&second);
}

}  // namespace
