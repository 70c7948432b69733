/*
 * Drives the stack view with VTK and Qt events, as a user would, and compares what comes out:
 * signals, camera, switches, dialogs and rendered pixels. Tests that check positions send events
 * in display pixels, then turn the same pixels into world coordinates and compare those with what
 * the view reported. Where such a test shows items, the pixel camera is placed after setItems,
 * because the first visible image makes the view refit its camera. The rendering tests take
 * pictures at the size of the window on screen, so that computed display positions can be used as
 * pixel indices.
 */
#include "src/ViewManager/Views/StackView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QWheelEvent>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkCullerCollection.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "src/Model/ColorMapModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/OverviewWidget.h"
#include "src/VtkExtensions/vtkDirectBlendRenderer.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/src/ViewManager/Views/ShownViewTest.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/GlewCallCount.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/PaintedArea.h"
#include "tests/support/gui/Probe.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The denoising box is a widget without an action text, so the test hands in a name for it. The
// list is compared as a whole: moving an action or a separator fails here as surely as removing
// one.
TEST_F(StackViewTest, ToolbarGroupsTheActionsAndEndsWithTheDenoisingBox) {
  const QStringList shown = tavri::test::toolbarEntries(view_.toolbar(), {{view_.denoisingBox(), "denoising"}});
  EXPECT_EQ(shown, QStringList({"Reset zoom", "Reset rotation", "Save screenshot", "Save overlay image",
                                "Copy to clipboard", "|", "Perform hotspot removal for all m/z images",
                                "Reset all m/z image intervals (reset hotspot removal)", "Toggle colorbar",
                                "Toggle Scale", "|", "Create new polygonal region", "Toggle region border",
                                "Toggle region filling", "|", "Toggle overview map", "Explode Stack", "|",
                                "denoising"}));
  // These are the states of a view without items. Later tests build on them: drawing needs a
  // visible image first, and the border and filling switches start as on and off.
  EXPECT_FALSE(view_.polygonAction()->isEnabled());
  EXPECT_TRUE(view_.scaleAction()->isChecked());
  EXPECT_TRUE(view_.borderAction()->isChecked());
  EXPECT_FALSE(view_.fillingAction()->isChecked());
  EXPECT_TRUE(view_.camera()->GetParallelProjection());
}

// One left drag, given as an offset from the press. The straight-line distance decides, with ten
// pixels still a click: 6 and -8 give the square root of 36 + 64, exactly 10, while 11 along one
// axis is a rectangle.
struct StackDragCase {
  const char* name;
  int dx, dy;  // display pixels from press to release
  bool rectangle;
};

class StackViewDrag : public StackViewTest, public testing::WithParamInterface<StackDragCase> {};

// The view holds no items here, so a click has nothing to pick and must report a null selection
// once. A rectangle must report neither a click nor a selection-worthy position, only its four
// corners.
TEST_P(StackViewDrag, UpToTenPixelsIsAClickBeyondARectangle) {
  const auto& c = GetParam();
  tavri::test::placePixelCamera(view_.renderer());
  const auto [px, py] = tavri::test::displayCentre(view_.renderer());
  const int rx = px + c.dx, ry = py + c.dy;
  send(vtkCommand::LeftButtonPressEvent, px, py);
  send(vtkCommand::MouseMoveEvent, rx, ry);
  // The rubber band is checked between move and release, since the release takes it away in both
  // outcomes.
  EXPECT_EQ(view_.rectangleShown(), c.rectangle);
  send(vtkCommand::LeftButtonReleaseEvent, rx, ry);
  EXPECT_FALSE(view_.rectangleShown());
  const auto p = worldAt(px, py);
  const auto r = worldAt(rx, ry);
  if (c.rectangle) {
    EXPECT_THAT(clicks_, IsEmpty());
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(rectangles_.size(), 1u);
    const auto& q = rectangles_[0];
    // Corners: press, press x with release y, release, release x with press y.
    const double expected[8] = {p[0], p[1], p[0], r[1], r[0], r[1], r[0], p[1]};
    // The eight numbers are x and y in turn, so a failing index i belongs to corner i / 2: index
    // 5, for example, is the y of the third corner, the release.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(q[i], expected[i], 1e-6) << i;
  } else {
    EXPECT_THAT(rectangles_, IsEmpty());
    EXPECT_THAT(selected_, ElementsAre(nullptr));
    ASSERT_EQ(clicks_.size(), 1u);
    // A click within the tolerance is reported where the button was released, not where it was
    // pressed. For the 6, -8 case the two differ by ten pixels, so mixing them up fails.
    EXPECT_NEAR(clicks_[0][0], r[0], 1e-6);
    EXPECT_NEAR(clicks_[0][1], r[1], 1e-6);
    EXPECT_EQ(clicks_[0][2], 0);
  }
}

// The function at the end supplies the test names; GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Distances, StackViewDrag,
                         testing::Values(StackDragCase{"tenStraightIsAClick", 10, 0, false},
                                         StackDragCase{"tenDiagonalIsAClick", 6, -8, false},
                                         StackDragCase{"elevenIsARectangle", 11, 0, true},
                                         StackDragCase{"elevenDownIsARectangle", 0, -11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StackPickCase {
  const char* name;
  // The sign chooses the side: 3 gives a rectangle from x = 3 to 53, -5 one from -55 to -5. An
  // edge of 0 would count as a left one.
  std::vector<double> edges;  // x of each region's edge nearest the click, in list order
  int picked;                 // index in the list, -1 for none
};

class StackViewPick : public StackViewTest, public testing::WithParamInterface<StackPickCase> {};

TEST_P(StackViewPick, AClickPicksTheRegionOutlineNearestInSpiralOrderWithinFivePixels) {
  const auto& c = GetParam();
  openProject();
  // Keeps the items in list order, so that the index in the parameter finds the expected region
  // afterwards.
  std::vector<RegionViewItem*> regions;
  // Tall rectangles reaching away from the click: only the one edge is near it.
  for (double edge : c.edges)
    regions.push_back(edge > 0 ? &addRegionItem(edge, -60, edge + 50, 60, "#ff0000")
                               : &addRegionItem(edge - 50, -60, edge, 60, "#00ff00"));
  // The items go in before the camera is placed, and the camera before the centre is used, so that
  // an edge at x = 3 ends up three pixels from the click.
  view_.setItems(items_);
  tavri::test::placePixelCamera(view_.renderer());
  const auto [x, y] = tavri::test::displayCentre(view_.renderer());
  send(vtkCommand::LeftButtonPressEvent, x, y);
  send(vtkCommand::LeftButtonReleaseEvent, x, y);
  // The view reports the region's model, not its item, so the expected value is looked up there.
  // Null means that no outline was near enough, and it must still be reported.
  const TemporaryRegionModel* expected = c.picked < 0 ? nullptr : regions[c.picked]->getRegionModel();
  EXPECT_THAT(selected_, ElementsAre(expected));
  // Picking does not replace the click: it is reported once whether or not a region was hit.
  EXPECT_EQ(clicks_.size(), 1u);
}

// With edges -5 and 2 both outlines are within five pixels, at distances 5 and 2, so index 1 wins.
// The last case swaps the order and expects index 0, which shows that distance decides and not the
// place in the list.
INSTANTIATE_TEST_SUITE_P(
    Outlines, StackViewPick,
    testing::Values(StackPickCase{"threePixelsRight", {3}, 0}, StackPickCase{"fivePixelsLeft", {-5}, 0},
                    StackPickCase{"eightPixelsIsTooFar", {8}, -1},
                    StackPickCase{"theNearerWinsWhateverTheListOrder", {-5, 2}, 1},
                    StackPickCase{"theNearerWinsListedFirst", {2, -5}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StackPolygonCase {
  const char* name;
  const char* key;  // the key that ends drawing; none: a click beside the first vertex
  bool closed;
};

// One item under a camera of one unit per pixel; every polygon the view finishes, in world units.
class StackViewDrawing : public StackViewTest {
protected:
  void showOneItemAndRecordPolygons() {
    // Connected before anything is drawn. Each finished polygon appends one list, so the size of
    // the outer vector counts the finished polygons, and a dropped one leaves no trace. Only x and
    // y are kept.
    QObject::connect(&view_, &StackView::drawPolygonFinished, [this](const std::vector<StackView::Point>& p) {
      polygons_.emplace_back();
      for (const auto& v : p) polygons_.back().push_back({v(0), v(1)});
    });
    // The polygon tool is enabled only while an image is visible, hence the item. Showing it
    // refits the camera, so the pixel camera has to come last.
    addTestItem(100, 100);
    view_.setItems(items_);
    tavri::test::placePixelCamera(view_.renderer());
  }

  std::vector<std::vector<std::array<double, 2>>> polygons_;
};

class StackViewPolygon : public StackViewDrawing, public testing::WithParamInterface<StackPolygonCase> {};

// Three corners are placed with single clicks and then the parameter ends the drawing. However it
// ends, the view must leave drawing mode and switch its own action off.
TEST_P(StackViewPolygon, ClicksDrawAPolygonUntilItClosesOrIsDropped) {
  const auto& c = GetParam();
  showOneItemAndRecordPolygons();
  view_.polygonAction()->setChecked(true);
  const auto [x, y] = tavri::test::displayCentre(view_.renderer());
  // The corners lie at least 40 pixels apart, far more than the offset of the closing click, so
  // none of them closes the polygon by accident.
  const int corners[3][2] = {{x, y}, {x + 40, y}, {x + 40, y + 40}};
  for (const auto& corner : corners) {
    send(vtkCommand::LeftButtonPressEvent, corner[0], corner[1]);
    send(vtkCommand::LeftButtonReleaseEvent, corner[0], corner[1]);
  }
  if (c.key) {
    send(vtkCommand::KeyPressEvent, x, y, c.key);
  } else {
    // Three pixels right and up of the first vertex is near enough to close. This click must not
    // become a vertex itself: the polygon is expected to have three, not four.
    send(vtkCommand::LeftButtonPressEvent, x + 3, y + 3);
    send(vtkCommand::LeftButtonReleaseEvent, x + 3, y + 3);
  }
  EXPECT_FALSE(view_.drawing());
  EXPECT_FALSE(view_.polygonAction()->isChecked());
  EXPECT_THAT(clicks_, IsEmpty());  // drawing clicks pick nothing
  if (!c.closed) {
    EXPECT_THAT(polygons_, IsEmpty());
    return;
  }
  ASSERT_EQ(polygons_.size(), 1u);
  ASSERT_EQ(polygons_[0].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Vertices are compared with the clicked corners in click order, so a polygon that is reversed
    // or starts elsewhere fails too.
    const auto world = worldAt(corners[i][0], corners[i][1]);
    EXPECT_NEAR(polygons_[0][i][0], world[0], 1e-6);
    EXPECT_NEAR(polygons_[0][i][1], world[1], 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, StackViewPolygon,
                         testing::Values(StackPolygonCase{"aClickBesideTheFirstVertexCloses", nullptr, true},
                                         StackPolygonCase{"returnCloses", "Return", true},
                                         StackPolygonCase{"escapeDropsIt", "Escape", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the user ends a polygon with the mouse: corners clicked one by one, the last one clicked
// twice in quick succession.
struct StackDoubleClickCase {
  // Used as the test's name.
  const char* name;
  // At most 3, as the double-click takes the next of four corners. The case that stays open also
  // needs two corners after it, which leaves 1 as its value.
  int cornersBefore;  // corners clicked once before the double-click
  bool closed;        // the double-click closes the polygon
};

class StackViewPolygonDoubleClick : public StackViewDrawing,
                                    public testing::WithParamInterface<StackDoubleClickCase> {};

// A double-click presses more than once on the same point, which could place that corner twice.
// The vertex counts show that it was placed once, and the drawing state shows that closing needs
// three corners.
TEST_P(StackViewPolygonDoubleClick, PlacesTheCornerOnceAndClosesFromTheThird) {
  const auto& c = GetParam();
  showOneItemAndRecordPolygons();

  // The tool as the toolbar shows it: its tip names every way to end the polygon.
  QToolButton* tool = nullptr;
  for (QToolBar* bar : view_.findChildren<QToolBar*>()) {
    // widgetForAction returns null for a toolbar that does not hold the action, so the loop passes
    // over those and keeps the button from the one that does.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(view_.polygonAction()))) tool = button;
  }
  ASSERT_NE(tool, nullptr);
  // A click on a hidden or empty button would not reach the tool as a user's click does, so this
  // is checked before the mouse is used.
  ASSERT_TRUE(tool->isVisible() && tool->width() > 0);
  EXPECT_EQ(tool->toolTip(),
            "Create new polygonal region: click the corners; a double-click on the last corner or Return "
            "closes the polygon, BackSpace removes the last corner, Escape cancels");
  QTest::mouseClick(tool, Qt::LeftButton);
  ASSERT_TRUE(view_.drawing());

  // Display pixels (y up) as the window's points (y down), where the X server delivers the clicks.
  QWidget* area = view_.renderWidget();
  // Flips y within the render widget and then shifts to the window: in a widget 100 high, display
  // y 0 becomes 99 and 99 becomes 0. There is no scaling, so a display pixel has to equal one
  // widget point.
  const auto at = [&](int x, int y) { return area->mapTo(area->window(), QPoint(x, area->height() - 1 - y)); };
  // The events go to the window and not to the render widget, so Qt's own delivery finds the
  // widget under the pointer.
  QWindow* window = area->window()->windowHandle();
  const auto [x, y] = tavri::test::displayCentre(view_.renderer());
  const int corners[4][2] = {{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}};
  for (int k = 0; k < c.cornersBefore; ++k) QTest::mouseClick(window, Qt::LeftButton, {}, at(corners[k][0], corners[k][1]));
  // The double-click lands on the corner after those clicked once: with two before it, on index 2,
  // the third corner.
  const auto& last = corners[c.cornersBefore];
  QTest::mouseDClick(window, Qt::LeftButton, {}, at(last[0], last[1]));
  EXPECT_EQ(view_.drawing(), !c.closed);
  EXPECT_EQ(view_.polygonAction()->isChecked(), !c.closed);
  EXPECT_THAT(clicks_, IsEmpty());  // drawing clicks pick nothing
  // Two corners cannot form a polygon, so after a double-click on the second one the tool must
  // stay on and go on accepting corners.
  if (!c.closed) {
    EXPECT_THAT(polygons_, IsEmpty());
    // The corner was placed once: one more corner and Return give four corners, none twice.
    const auto& next = corners[c.cornersBefore + 1];
    QTest::mouseClick(window, Qt::LeftButton, {}, at(next[0], next[1]));
    QTest::mouseClick(window, Qt::LeftButton, {}, at(corners[3][0], corners[3][1]));
    QTest::keyClick(window, Qt::Key_Return);
  }
  // With 2 corners before, the closing double-click gives 2 + 1 = 3, and with 3 it gives 4. The
  // open case goes on to all four corners. One corner counted twice would make any of these one
  // too many.
  const int expected = c.closed ? c.cornersBefore + 1 : 4;
  ASSERT_EQ(polygons_.size(), 1u);
  ASSERT_EQ(polygons_[0].size(), std::size_t(expected));
  for (int i = 0; i < expected; ++i) {
    const auto world = worldAt(corners[i][0], corners[i][1]);
    EXPECT_NEAR(polygons_[0][i][0], world[0], 1e-6);
    EXPECT_NEAR(polygons_[0][i][1], world[1], 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Corners, StackViewPolygonDoubleClick,
                         testing::Values(StackDoubleClickCase{"onTheThirdCornerCloses", 2, true},
                                         StackDoubleClickCase{"onTheFourthCornerCloses", 3, true},
                                         StackDoubleClickCase{"onTheSecondCornerOnlyPlacesIt", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each reset writes one log line, so the messages count the resets: one for the first image, one
// when the last disappears, one when an image is back and none for a repeated request.
TEST_F(StackViewTest, LosingTheLastImageEndsDrawingAndResetsTheView) {
  tavri::test::LogCapture log;
  // The log capture already exists at this point; created later, it would miss the reset that
  // setItems causes.
  auto& item = addTestItem(100, 50);
  view_.setItems(items_);
  EXPECT_THAT(log.messages("StackView"), ElementsAre("reset view"));
  ASSERT_TRUE(view_.polygonAction()->isEnabled());
  view_.polygonAction()->setChecked(true);
  EXPECT_TRUE(view_.drawing());

  // Hiding the only item leaves it in the list, so it is visibility and not the number of items
  // that ends the drawing and disables the tool.
  item.changeVisibility(false);
  EXPECT_FALSE(view_.polygonAction()->isChecked());
  EXPECT_FALSE(view_.polygonAction()->isEnabled());
  EXPECT_FALSE(view_.drawing());
  EXPECT_THAT(log.messages("StackView"), ElementsAre("reset view", "reset view"));

  // A parallel scale is half the height of the view in world units. Setting it to 1 spoils the
  // fit, so a value above 25, half of the item's 50, can only come from a new fit.
  view_.camera()->SetParallelScale(1);
  item.changeVisibility(true);  // the first image again: the camera fits it
  EXPECT_EQ(log.messages("StackView").size(), 3u);
  EXPECT_GT(view_.camera()->GetParallelScale(), 25);
  item.changeVisibility(true);  // nothing new
  EXPECT_EQ(log.messages("StackView").size(), 3u);
}

struct StackKeysCase {
  const char* name;
  // Sent in this order. Each key has its own Ctrl state, because some cases mix plain and Ctrl
  // keys.
  std::vector<std::pair<const char*, bool>> keys;  // key symbol, Ctrl held
  // The expected openings in order; an empty list means that nothing may open.
  std::vector<bool> games;                         // true Breakout, false Snake
};

class StackViewKeys : public StackViewTest, public testing::WithParamInterface<StackKeysCase> {};

TEST_P(StackViewKeys, HiddenSequencesOpenTheGameView) {
  for (const auto& [key, ctrl] : GetParam().keys) {
    // Lives for one pass of the loop, so the Ctrl state of one key does not carry over to the
    // next.
    tavri::test::HeldCtrl held(ctrl);
    send(vtkCommand::KeyPressEvent, 5, 5, key);
  }
  EXPECT_EQ(view_.games, GetParam().games);
}

// Other keys in between do not break a sequence, but its own keys must come in order and with
// Ctrl. Six times Ctrl+B opens twice, so the count starts again after each opening; without that,
// the fourth press could open a game already.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StackViewKeys,
    testing::Values(
        StackKeysCase{"ctrlBThriceWithOtherKeysBetween", {{"b", true}, {"x", true}, {"a", false}, {"b", true}, {"b", true}}, {true}},
        StackKeysCase{"ctrlBTwiceAndAPlainB", {{"b", true}, {"b", true}, {"b", false}}, {}},
        StackKeysCase{"sixCtrlBOpenTwice", {{"b", true}, {"b", true}, {"b", true}, {"b", true}, {"b", true}, {"b", true}}, {true, true}},
        StackKeysCase{"ctrlWXURMOpensSnake", {{"w", true}, {"x", true}, {"u", true}, {"r", true}, {"m", true}}, {false}},
        StackKeysCase{"outOfOrderOpensNothing", {{"w", true}, {"r", true}, {"u", true}, {"m", true}}, {}},
        StackKeysCase{"withoutCtrlNothing", {{"w", false}, {"u", false}, {"r", false}, {"m", false}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The hidden layer stands between the two visible ones on purpose: if it took a number, the third
// item would be layer 2 instead of 1 and end up twice as far away.
TEST_F(StackViewTest, TheExplosionRuns62TicksAndSpreadsTheVisibleLayers) {
  auto& first = addTestItem(500, 100);  // the step: the smaller extent / 50 = 2
  auto& hidden = addTestItem(300, 300, false);
  auto& third = addTestItem(300, 300);
  view_.setItems(items_);
  // Saved before the animation, both as the start of the measured turn and as the position that
  // must come back.
  double position[3], focal[3];
  view_.camera()->GetPosition(position);
  view_.camera()->GetFocalPoint(focal);

  view_.explodeAction()->setChecked(true);
  ASSERT_TRUE(view_.explodeTimer()->isActive());
  // The ticks come from the test alone.
  view_.explodeTimer()->setInterval(std::numeric_limits<int>::max());
  int ticks = 0;
  // The bound of 100 ends the loop if the timer never stops; the count below then fails instead of
  // the test hanging.
  while (view_.explodeTimer()->isActive() && ticks < 100) {
    view_.onAnimationTimerDoExplode();
    ++ticks;
  }
  EXPECT_EQ(ticks, 62);
  double turned[3];
  view_.camera()->GetPosition(turned);
  // The angle about the vertical axis, seen from the focal point, after the turn minus before it.
  // 46.5 degrees over 62 ticks makes 0.75 a tick.
  const double azimuth = vtkMath::DegreesFromRadians(std::atan2(turned[0] - focal[0], turned[2] - focal[2]) -
                                                     std::atan2(position[0] - focal[0], position[2] - focal[2]));
  EXPECT_NEAR(azimuth, 46.5, 1e-6);
  EXPECT_EQ(first.z(), 0);
  EXPECT_EQ(hidden.z(), 0);  // invisible layers take no number
  // The third item is visible layer 1, so it moves by one step of 2 times 45.75, which is 91.5.
  // The spread equals 61 steps of 0.75, one fewer than the turn.
  EXPECT_NEAR(third.z(), 2 * 45.75, 1e-9);

  view_.explodeAction()->setChecked(false);
  double restored[3];
  view_.camera()->GetPosition(restored);
  // ElementsAre compares doubles exactly, so the camera must get its saved position back; turning
  // it back by the same angle could miss by a rounding error.
  EXPECT_THAT(restored, ElementsAre(position[0], position[1], position[2]));
  EXPECT_EQ(third.z(), 0);
  EXPECT_FALSE(view_.explodeTimer()->isActive());
}

TEST_F(StackViewTest, ARightDragSpinsTheCameraByThePointersTurnOnce) {
  addTestItem(100, 100);
  view_.setItems(items_);
  const auto [cx, cy] = tavri::test::displayCentre(view_.renderer());
  const double rollBefore = view_.camera()->GetRoll();
  // A quarter turn about the view's centre, counter-clockwise.
  send(vtkCommand::RightButtonPressEvent, cx + 60, cy);
  // From 60 pixels right of the centre to 60 above it, with display y pointing up: the pointer's
  // angle goes from 0 to 90 degrees.
  send(vtkCommand::MouseMoveEvent, cx, cy + 60);
  send(vtkCommand::RightButtonReleaseEvent, cx, cy + 60);
  double roll = view_.camera()->GetRoll() - rollBefore;
  // The roll wraps at 180 degrees. Going from 135 to -135 gives -270, which becomes the 90 that
  // was really turned.
  if (roll < -180) roll += 360;
  if (roll > 180) roll -= 360;
  EXPECT_NEAR(std::abs(roll), 90, 1);  // twice the handling would turn 180 degrees
  // The interactor's Ctrl flag must be clear after the drag, or later mouse events would be taken
  // for Ctrl drags.
  EXPECT_EQ(view_.interactor()->GetControlKey(), 0);
}

// Sending a received switch back could make linked views answer each other without end.
TEST_F(StackViewTest, RegionSwitchesFromOtherViewsAreNotSentBack) {
  QSignalSpy border(&view_, &StackView::showRegionBorderChanged);
  QSignalSpy inner(&view_, &StackView::showRegionInnerChanged);
  // Both calls differ from the starting states, border on and filling off. With equal values
  // nothing would toggle and the silent signals would prove nothing.
  view_.onRegionBorderChanged(false);
  view_.onRegionInnerChanged(true);
  EXPECT_FALSE(view_.borderAction()->isChecked());
  EXPECT_TRUE(view_.fillingAction()->isChecked());
  EXPECT_EQ(border.count(), 0);
  EXPECT_EQ(inner.count(), 0);
  view_.borderAction()->trigger();  // the user's own click is sent
  ASSERT_EQ(border.count(), 1);
  // The call above had switched the border off, so the user's click turns it on and the signal
  // carries true.
  EXPECT_TRUE(border.at(0).at(0).toBool());
}

// The bookmark is restored twice: first without a group for the regions, which must leave their
// switches alone, then with one that inverts both.
TEST_F(StackViewTest, RestoringABookmarkSetsTheSwitchesAndKeepsRegionsWithoutTheirGroup) {
  QSignalSpy denoising(&view_, &AbstractSpatialView::denoisingStateChanged);
  const QString level = DenoiseableViewItem::getDenoisingNames().at(3);
  tavri::ms::MetaInformation info;
  info.setValue("DenoisingState", level.toStdString());
  info.enterGroup("StackView");
  info.enterGroup("Scale");
  info.setValue("Enabled", "false");
  // Each entered group is left again, so the restore starts at the root, where the denoising state
  // was written.
  info.leaveGroup();
  info.leaveGroup();
  view_.restoreViewState(info);
  EXPECT_EQ(view_.denoisingBox()->currentText(), level);
  ASSERT_EQ(denoising.count(), 1);
  EXPECT_EQ(denoising.at(0).at(0).toString(), level);
  EXPECT_FALSE(view_.scaleAction()->isChecked());
  EXPECT_TRUE(view_.borderAction()->isChecked());  // no "Regions": unchanged
  EXPECT_FALSE(view_.fillingAction()->isChecked());

  info.enterGroup("StackView");
  info.enterGroup("Regions");
  info.setValue("ShowBorder", "false");
  info.setValue("ShowInner", "true");
  // Goes back to the root in one step, in place of leaving both groups.
  info.setPath("");
  view_.restoreViewState(info);
  EXPECT_FALSE(view_.borderAction()->isChecked());
  EXPECT_TRUE(view_.fillingAction()->isChecked());
}

TEST_F(StackViewTest, TheOverviewMapShowsWithItsActionAndCentresTheCamera) {
  addTestItem(100, 100);
  view_.setItems(items_);
  view_.overviewAction()->setChecked(true);
  EXPECT_TRUE(view_.overview()->isVisible());
  double position[3];
  view_.camera()->GetPosition(position);
  // Emits the map's signal directly in place of a click, so this checks how the view reacts and
  // not how the map computes the position.
  Q_EMIT view_.overview()->clickedWorldPosition(30, 70);
  double focal[3], moved[3];
  view_.camera()->GetFocalPoint(focal);
  view_.camera()->GetPosition(moved);
  EXPECT_THAT(focal, ElementsAre(30, 70, testing::_));
  // The camera moves sideways together with its focal point and keeps its z, so it still looks
  // straight at the new centre.
  EXPECT_THAT(moved, ElementsAre(30, 70, position[2]));
  view_.overviewAction()->setChecked(false);
  EXPECT_FALSE(view_.overview()->isVisible());
}

TEST_F(StackViewTest, AnOverlayThatCannotBeWrittenSaysSo) {
  addTestItem(100, 100);  // no optical image to draw on
  view_.setItems(items_);
  tavri::test::TempDir dir;
  tavri::test::ScriptedPrompts prompts;
  // The answers are set up before the call, because the file dialog and the message box appear
  // while onOverlayScreenshot is running.
  prompts.answerDialog<QFileDialog>([&](QFileDialog& files) {
    files.selectFile(QString::fromStdString(dir.file("overlay.png")));
    // The qualified call goes past QFileDialog's own accept, which is protected and checks the
    // selection, and simply ends the dialog as accepted.
    files.QDialog::accept();
  });
  prompts.answer(QMessageBox::Ok);
  view_.onOverlayScreenshot();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "ERROR");
  EXPECT_EQ(prompts.boxes()[0].text, "Could not write file!");
}

TEST_F(StackViewTest, RendersAnIonImageWithARegionOutline) {
  openProject();
  addIonImage();
  addRegionItem(-5, -5, 15, 15, "#ff00ff");  // around the four spots at the lower left
  view_.setItems(items_);
  // What a screenshot shows, at the size of the view on screen.
  const int* size = view_.screenWindow()->GetSize();
  // Rendered at the window's own size, so that the display position computed below is also the
  // pixel in this picture.
  const auto image = view_.renderToImage(size[0], size[1]);
  tavri::test::keepPicture(image, "StackView-ion-image-with-region.png");

  // The region's magenta outline runs along world x = -5 between its corners.
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToWorld();
  // Halfway up the left edge: the region reaches from y = -5 to 15, so y = 5 is ten units from
  // either corner.
  coordinate->SetValue(-5, 5, 1);
  const int* pixel = coordinate->GetComputedDisplayValue(view_.renderer());
  EXPECT_TRUE(stackViewMagentaBeside(image, pixel[0], pixel[1]));
}

struct StackLayerCase {
  const char* name;
  float transparency;  // of the ion image, in percent
};

class StackViewLayers : public StackViewTest, public testing::WithParamInterface<StackLayerCase> {};

// An ion image under a region's filling and the same image alone: away from the region's spots,
// where the filling adds nothing, both pictures are the same pixel for pixel.
TEST_P(StackViewLayers, AnImageWithoutLayersOverItShowsThePixelsOfTheLayeredPicture) {
  openProject();
  // Set before the items are shown, so both pictures use the same transparency and differ only in
  // the filling.
  addIonImage().getTransparencyModel()->setTransparency(GetParam().transparency);
  auto& region = addRegionItem(-5, -5, 15, 15, "#ff00ff");  // the four spots at the lower left
  region.setInnerVisible(true);
  view_.setItems(items_);
  const int* size = view_.screenWindow()->GetSize();
  const auto layered = view_.renderToImage(size[0], size[1]);
  // Only the filling is switched off. Items, camera and size stay as they were, so a differing
  // pixel outside the region comes from the way the layers are drawn.
  region.setInnerVisible(false);
  const auto alone = view_.renderToImage(size[0], size[1]);

  // The filling covers world [-5, 15]²; a pixel more on each side for the outline.
  const auto low = displayOf(-5, -5);
  const auto high = displayOf(15, 15);
  const auto inFilling = [&](int x, int y) {
    return x >= low[0] - 2 && x <= high[0] + 2 && y >= low[1] - 2 && y <= high[1] + 2;
  };
  int compared = 0;
  int different = 0;
  for (int y = 0; y < size[1]; ++y) {
    for (int x = 0; x < size[0]; ++x) {
      if (inFilling(x, y)) continue;
      const auto* a = static_cast<unsigned char*>(layered->GetScalarPointer(x, y, 0));
      const auto* b = static_cast<unsigned char*>(alone->GetScalarPointer(x, y, 0));
      ++compared;
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++different;
    }
  }
  // Guards the comparison itself: if the left-out square covered most of the picture, zero
  // differences would say little.
  EXPECT_GT(compared, size[0] * size[1] / 2);
  EXPECT_EQ(different, 0);
  // The spot at world (20, 20) shows the image, not the background behind it.
  const auto spot = displayOf(20, 20);
  const auto* shown = static_cast<unsigned char*>(alone->GetScalarPointer(spot[0], spot[1], 0));
  // A pixel near the upper left corner, as row 0 of a VTK image is the bottom one. It stands for
  // the background.
  const auto* corner = static_cast<unsigned char*>(alone->GetScalarPointer(2, size[1] - 3, 0));
  EXPECT_TRUE(shown[0] != corner[0] || shown[1] != corner[1] || shown[2] != corner[2]);
  // And the filling did show where it lies.
  const auto filled = displayOf(0, 0);
  // World (0, 0) lies inside the region. Without this check a filling that was never drawn would
  // pass the comparison above.
  const auto* a = static_cast<unsigned char*>(layered->GetScalarPointer(filled[0], filled[1], 0));
  const auto* b = static_cast<unsigned char*>(alone->GetScalarPointer(filled[0], filled[1], 0));
  EXPECT_TRUE(a[0] != b[0] || a[1] != b[1] || a[2] != b[2]);
}

// Without an ion image the region's empty filling changes no pixel of the picture without it,
// and the outline still shows.
TEST_F(StackViewTest, AnEmptyFillingAloneChangesNoPixel) {
  openProject();
  auto& region = addRegionItem(-5, -5, 15, 15, "#ff00ff");
  view_.setItems(items_);
  const int* size = view_.screenWindow()->GetSize();
  const auto shown = view_.renderToImage(size[0], size[1]);
  // Exactly one filling must have been there to hide. With none, both pictures would show the same
  // scene and agree without proving anything.
  ASSERT_EQ(hideFillings(region), 1);
  const auto without = view_.renderToImage(size[0], size[1]);

  int different = 0;
  for (int y = 0; y < size[1]; ++y) {
    for (int x = 0; x < size[0]; ++x) {
      const auto* a = static_cast<unsigned char*>(shown->GetScalarPointer(x, y, 0));
      const auto* b = static_cast<unsigned char*>(without->GetScalarPointer(x, y, 0));
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++different;
    }
  }
  EXPECT_EQ(different, 0);
  // The middle of the left edge again: the outline has to be in the first picture, so two blank
  // pictures cannot pass.
  const auto edge = displayOf(-5, 5);
  EXPECT_TRUE(stackViewMagentaBeside(shown, edge[0], edge[1]));
}

// At 50 percent the background shows through the ion image, so a difference in blending with it
// becomes visible that an opaque image could cover.
INSTANTIATE_TEST_SUITE_P(Transparencies, StackViewLayers,
                         testing::Values(StackLayerCase{"opaque", 0}, StackLayerCase{"halfTransparent", 50}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
