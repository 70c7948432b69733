#include "src/ViewManager/Views/StackView.h"

#include <QColor>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ViewManager/SpatialViewModelConnector.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/View3D.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/support/gui/DoubleClicks.h"
#include "tests/support/gui/Probe.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A polygon as the user draws it in the stack view of a data set of 60 × 40 spots of 20 µm
// (1,200 × 800 µm), bound to the model as the program binds it: corners clicked where the view
// shows their world points, then ended as the user ends it.
struct StackDrawnPolygon {
  const char* name;
  std::vector<std::array<double, 2>> corners;  // world, µm
  bool closes;
};

enum class StackDrawingEnd { Return, ClickBesideTheFirstCorner, DoubleClickOnTheLastCorner, LastCornerTwiceThenReturn };

const char* stackDrawingEndName(StackDrawingEnd end) {
  switch (end) {
    case StackDrawingEnd::Return:
      return "Return";
    case StackDrawingEnd::ClickBesideTheFirstCorner:
      return "ClickBesideTheFirstCorner";
    case StackDrawingEnd::DoubleClickOnTheLastCorner:
      return "DoubleClickOnTheLastCorner";
    case StackDrawingEnd::LastCornerTwiceThenReturn:
      return "LastCornerTwiceThenReturn";
  }
  return "";
}

std::vector<std::array<double, 2>> stackDrawnCircle(int corners, double radius, double cx, double cy) {
  std::vector<std::array<double, 2>> points;
  for (int k = 0; k < corners; ++k) {
    const double angle = 2 * vtkMath::Pi() * k / corners;
    points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  return points;
}

class StackViewOnScreenDrawingFixture : public StackViewTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the view's window draws images on the X platform";
    StackViewTest::SetUp();
    view_.resize(1000, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    notifications_ = new NotificationCenter(&view_);
    NotificationManager::instance().registerCenter(notifications_);
    notifications_->setParentWindow(&view_);
    model_.setStorage(tavri::test::buildRasterProject(folder_.file("p.tvl"), 60, 40, 20));
    // The data set's outline around the spots' cells, as an import leaves it.
    tavri::ms::PolygonSet outline;
    outline.addPolygon({{-10, -10}, {1190, -10}, {1190, 790}, {-10, 790}});
    model_.getStorage()->setPolygons(*model_.getStorage()->getRootRegion(), outline);
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    connector_.setModel(&model_);
    model_.getSpectraGroupModel().getMzImageModels().at(0)->setMzRange({MzImageModel::Interval(99, 101)});
    QObject::connect(&view_, &StackView::drawPolygonFinished, [this](const std::vector<StackView::Point>& p) {
      handed_.emplace_back();
      for (const auto& v : p) handed_.back().push_back({v(0), v(1)});
    });
    view_.screenWindow()->Render();
  }

  void TearDown() override { connector_.setModel(nullptr); }

  // A display pixel (y up) as the point of the render widget (y down) that the X server delivers.
  QPoint widgetPoint(const std::array<int, 2>& pixel) {
    return {pixel[0], view_.renderWidget()->height() - 1 - pixel[1]};
  }
  QPoint windowPoint(const std::array<int, 2>& pixel) {
    QWidget* area = view_.renderWidget();
    return area->mapTo(area->window(), widgetPoint(pixel));
  }
  QWindow* window() { return view_.renderWidget()->window()->windowHandle(); }

  // The frame as the view's render window holds it: RGB, rows from bottom to top.
  std::vector<QColor> frame() {
    view_.screenWindow()->Render();
    const int* size = view_.screenWindow()->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    view_.screenWindow()->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    std::vector<QColor> colours;
    for (vtkIdType i = 0; i < pixels->GetNumberOfTuples(); ++i) {
      colours.emplace_back(pixels->GetValue(4 * i), pixels->GetValue(4 * i + 1), pixels->GetValue(4 * i + 2));
    }
    return colours;
  }

  // Pixels of the rubber band's colour within two pixels of (x, y): pure blue when a click would
  // close the polygon, pure red when it would make the polygon meet itself.
  int bandPixels(const std::vector<QColor>& shown, int x, int y, const QColor& colour) {
    const int width = view_.screenWindow()->GetSize()[0];
    int found = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) found += shown[std::size_t(y + dy) * width + (x + dx)] == colour;
    return found;
  }

  QStringList shownNotifications() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (auto* box : notifications_->getNotifications()) {
      auto* label = box->findChild<QLabel*>("textLabel");
      if (box->isVisible() && label->isVisible() && label->height() > 0) texts << label->text();
    }
    return texts;
  }

  // The polygon tool clicked as the toolbar shows it, enabled by the ion image. Unbound, the view
  // hands the corners on to the test alone and no region is made.
  void startDrawing(bool bound = true) {
    if (!bound) connector_.setModel(nullptr);
    QToolButton* tool = nullptr;
    for (QToolBar* bar : view_.findChildren<QToolBar*>()) {
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(view_.polygonAction()))) tool = button;
    }
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->isVisible() && tool->isEnabled() && tool->width() > 0);
    QTest::mouseClick(tool, Qt::LeftButton);
    ASSERT_TRUE(view_.drawing());
  }

  // Three corners around the view's middle, in display pixels.
  std::vector<std::array<int, 2>> triangle() {
    const auto [x, y] = tavri::test::displayCentre(view_.renderer());
    return {{x - 80, y - 60}, {x + 80, y - 60}, {x + 80, y + 60}};
  }
  // The corners from `first` up to `end` clicked one by one.
  void click(const std::vector<std::array<int, 2>>& corners, int first, int end) {
    for (int k = first; k < end; ++k) QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(corners[k]));
  }

  // The corners handed on, as the world points of the display pixels clicked.
  void expectHanded(const std::vector<std::array<int, 2>>& clicked) {
    ASSERT_EQ(handed_.size(), 1u);
    ASSERT_EQ(handed_[0].size(), clicked.size());
    for (std::size_t k = 0; k < clicked.size(); ++k) {
      const auto world = worldAt(clicked[k][0], clicked[k][1]);
      EXPECT_NEAR(handed_[0][k][0], world[0], 1e-6) << k;
      EXPECT_NEAR(handed_[0][k][1], world[1], 1e-6) << k;
    }
  }

  TileView tileView_;
  tavri::test::Probe<View3D> view3D_;
  SpatialViewModelConnector connector_{&view_, &tileView_, &view3D_};
  NotificationCenter* notifications_ = nullptr;
  std::vector<std::vector<std::array<double, 2>>> handed_;
};

class StackViewOnScreenDrawing : public StackViewOnScreenDrawingFixture,
                                 public testing::WithParamInterface<std::tuple<StackDrawnPolygon, StackDrawingEnd>> {};

TEST_P(StackViewOnScreenDrawing, APolygonThatDoesNotMeetItselfBecomesARegion) {
  const auto& [polygon, end] = GetParam();
  // A closed polygon is named in the save dialog.
  tavri::test::ScriptedPrompts prompts;
  if (polygon.closes) {
    prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      for (const char key : std::string("Drawn")) QTest::keyClick(dialog.windowHandle(), key);
      auto* save = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
      QTest::mouseClick(save, Qt::LeftButton);
    });
  }
  // The tool as the toolbar shows it, enabled by the ion image.
  QToolButton* tool = nullptr;
  for (QToolBar* bar : view_.findChildren<QToolBar*>()) {
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(view_.polygonAction()))) tool = button;
  }
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->isVisible() && tool->isEnabled() && tool->width() > 0);
  QTest::mouseClick(tool, Qt::LeftButton);
  ASSERT_TRUE(view_.drawing());

  std::vector<std::array<int, 2>> pixels;
  for (const auto& corner : polygon.corners) pixels.push_back(displayOf(corner[0], corner[1]));
  const int* size = view_.screenWindow()->GetSize();
  for (const auto& pixel : pixels) {
    ASSERT_TRUE(pixel[0] > 2 && pixel[1] > 2 && pixel[0] < size[0] - 3 && pixel[1] < size[1] - 3);
  }
  for (std::size_t k = 0; k + 1 < pixels.size(); ++k) QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(pixels[k]));
  const auto& last = pixels.back();
  if (end == StackDrawingEnd::DoubleClickOnTheLastCorner)
    tavri::test::clickTwice(*view_.renderWidget(), tavri::test::TwoClicks::DoubleClick, widgetPoint(last));
  else if (end == StackDrawingEnd::LastCornerTwiceThenReturn)
    tavri::test::clickTwice(*view_.renderWidget(), tavri::test::TwoClicks::TwoClicksApart, widgetPoint(last));
  else
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(last));

  // The pointer on the first corner: the band snaps shut, blue when a click closes the polygon.
  if (view_.drawing()) {
    QTest::mouseMove(window(), windowPoint(pixels.front()));
    const auto shown = frame();
    const int x = (pixels.front()[0] + last[0]) / 2, y = (pixels.front()[1] + last[1]) / 2;
    EXPECT_GT(bandPixels(shown, x, y, polygon.closes ? Qt::blue : Qt::red), 0) << "the closing side's middle";
    EXPECT_EQ(bandPixels(shown, x, y, polygon.closes ? Qt::red : Qt::blue), 0);
  }

  if (end == StackDrawingEnd::ClickBesideTheFirstCorner)
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint({pixels.front()[0] + 3, pixels.front()[1] + 3}));
  else if (end != StackDrawingEnd::DoubleClickOnTheLastCorner)
    QTest::keyClick(window(), Qt::Key_Return);

  const auto root = model_.getStorage()->getRootRegion();
  const auto regions = model_.getStorage()->getChildRegions(*root);
  if (!polygon.closes) {
    // A click beside the first corner, refused as the closing, is then refused as a corner.
    EXPECT_THAT(shownNotifications(), ElementsAre(end == StackDrawingEnd::ClickBesideTheFirstCorner
                                                      ? "The polygon must not intersect with itself."
                                                      : "Can not close polygon because it would intersect with itself."));
    EXPECT_TRUE(view_.drawing());
    EXPECT_THAT(handed_, IsEmpty());
    EXPECT_THAT(regions, IsEmpty());
    return;
  }
  EXPECT_THAT(shownNotifications(), IsEmpty());
  EXPECT_FALSE(view_.drawing());
  // The corners clicked, the last one twice when it was clicked twice, at the world points of
  // their pixels.
  std::vector<std::array<int, 2>> clicked = pixels;
  if (end == StackDrawingEnd::LastCornerTwiceThenReturn) clicked.push_back(last);
  ASSERT_EQ(handed_.size(), 1u);
  ASSERT_EQ(handed_[0].size(), clicked.size());
  for (std::size_t k = 0; k < clicked.size(); ++k) {
    const auto world = worldAt(clicked[k][0], clicked[k][1]);
    EXPECT_NEAR(handed_[0][k][0], world[0], 1e-6);
    EXPECT_NEAR(handed_[0][k][1], world[1], 1e-6);
  }
  // The new region's outline has these corners cut toward zero, each once, in the order the
  // outline's normalisation chooses; its spots lie within it.
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->getName().toString(), "Drawn");
  const auto sortedCorners = [](std::vector<std::array<double, 2>> corners) {
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    return corners;
  };
  std::vector<std::array<double, 2>> expected, outline;
  for (const auto& corner : handed_[0]) expected.push_back({std::trunc(corner[0]), std::trunc(corner[1])});
  const auto drawn = regions[0]->getPolygons();
  ASSERT_EQ(drawn.size(), 1u);
  for (const auto& corner : drawn.getPolygon(0)) outline.push_back({corner.x, corner.y});
  EXPECT_EQ(outline.size(), sortedCorners(expected).size());
  EXPECT_EQ(sortedCorners(outline), sortedCorners(expected));
  EXPECT_FALSE(regions[0]->getSpots().empty());
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getId(), regions[0]->getId());
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, StackViewOnScreenDrawing,
    testing::Combine(
        testing::Values(StackDrawnPolygon{"aRectangle", {{400, 300}, {820, 300}, {820, 520}, {400, 520}}, true},
                        // Corners every 15 degrees from the rightmost one.
                        StackDrawnPolygon{"aCircleOf24Corners", stackDrawnCircle(24, 160, 610, 410), true},
                        // About one degree at the first corner, eight spots inside.
                        StackDrawnPolygon{"aSliver", {{300, 195}, {900, 205}, {900, 215}}, true},
                        // The closing side from (820, 520) to (400, 300) crosses (820, 300)-(400, 520).
                        StackDrawnPolygon{"aBowTie", {{400, 300}, {820, 300}, {400, 520}, {820, 520}}, false}),
        testing::Values(StackDrawingEnd::Return, StackDrawingEnd::ClickBesideTheFirstCorner,
                        StackDrawingEnd::DoubleClickOnTheLastCorner, StackDrawingEnd::LastCornerTwiceThenReturn)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "ClosedBy" + stackDrawingEndName(std::get<1>(info.param));
    });

// The 24 corners of a circle of 60 pixels' radius around the view's middle, every 15 degrees
// from the given angle, at the display pixels nearest to them: sides of about 15.7 pixels.
std::vector<std::array<int, 2>> stackCirclePixels(const std::array<int, 2>& centre, double startDegrees) {
  std::vector<std::array<int, 2>> pixels;
  for (int k = 0; k < 24; ++k) {
    const double angle = vtkMath::RadiansFromDegrees(startDegrees + 15.0 * k);
    pixels.push_back({int(std::lround(centre[0] + 60 * std::cos(angle))),
                      int(std::lround(centre[1] + 60 * std::sin(angle)))});
  }
  return pixels;
}

struct StackClickedCircle {
  const char* name;
  double startDegrees;
  bool lastCornerCloses;  // the last corner lies within the closing distance of 16 pixels of the first
};

class StackViewOnScreenDoubleClickedCircle : public StackViewOnScreenDrawingFixture,
                                             public testing::WithParamInterface<StackClickedCircle> {};

// Corners clicked one by one, the last one double-clicked: the polygon closes at the first click
// when that corner is within the first corner's closing distance (without it), else at the
// second (with it), and becomes a region of those corners.
TEST_P(StackViewOnScreenDoubleClickedCircle, ClosesWithTheCornersThatAreNotOnTheFirst) {
  const auto& c = GetParam();
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const char key : std::string("Circle")) QTest::keyClick(dialog.windowHandle(), key);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  ASSERT_NO_FATAL_FAILURE(startDrawing());
  const auto pixels = stackCirclePixels(tavri::test::displayCentre(view_.renderer()), c.startDegrees);
  const auto& last = pixels.back();
  const double lastToFirst = std::hypot(last[0] - pixels[0][0], last[1] - pixels[0][1]);
  ASSERT_EQ(lastToFirst < 16, c.lastCornerCloses) << lastToFirst;
  for (std::size_t k = 0; k + 1 < pixels.size(); ++k) {
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(pixels[k]));
  }
  ASSERT_TRUE(view_.drawing());
  tavri::test::clickTwice(*view_.renderWidget(), tavri::test::TwoClicks::DoubleClick, widgetPoint(last));

  EXPECT_FALSE(view_.drawing());
  EXPECT_THAT(shownNotifications(), IsEmpty());
  const std::vector<std::array<int, 2>> corners(pixels.begin(), pixels.end() - (c.lastCornerCloses ? 1 : 0));
  expectHanded(corners);
  const auto regions = model_.getStorage()->getChildRegions(*model_.getStorage()->getRootRegion());
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->getName().toString(), "Circle");
  ASSERT_EQ(regions[0]->getPolygons().size(), 1u);
  EXPECT_EQ(regions[0]->getPolygons().getPolygon(0).size(), corners.size());
}

INSTANTIATE_TEST_SUITE_P(
    Circles, StackViewOnScreenDoubleClickedCircle,
    // From 2 degrees the last corner is 15.1 pixels from the first, from 0 degrees 16.1.
    testing::Values(StackClickedCircle{"lastCornerOnTheFirst", 2, true},
                    StackClickedCircle{"lastCornerApart", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StackQuickClicks {
  const char* name;
  int placed;                  // corners clicked one by one before the quick two
  std::array<int, 2> offset;   // display pixels from the first of the quick two to the second
  bool twoCorners;             // else a double-click on the corner of the first
};

class StackViewOnScreenQuickClicks : public StackViewOnScreenDrawingFixture,
                                     public testing::WithParamInterface<StackQuickClicks> {};

// Two quick clicks a few pixels apart, which the toolkit takes for a double-click up to 5 pixels
// along each axis, are two corners; on one place (closer than 3 pixels) they close the polygon
// at the corner of the first.
TEST_P(StackViewOnScreenQuickClicks, AreTwoCornersUnlessOnOnePlace) {
  const auto& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startDrawing(false));
  const auto corners = triangle();
  click(corners, 0, c.placed);
  const auto& first = corners[c.placed];
  const std::array<int, 2> second{first[0] + c.offset[0], first[1] + c.offset[1]};
  tavri::test::clickQuickly(window(), windowPoint(first), windowPoint(second));

  std::vector<std::array<int, 2>> clicked(corners.begin(), corners.begin() + c.placed + 1);
  if (c.twoCorners) {
    EXPECT_TRUE(view_.drawing());
    EXPECT_THAT(handed_, IsEmpty());
    QTest::keyClick(window(), Qt::Key_Return);
    clicked.push_back(second);
  }
  EXPECT_THAT(shownNotifications(), IsEmpty());
  EXPECT_FALSE(view_.drawing());
  expectHanded(clicked);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, StackViewOnScreenQuickClicks,
    testing::Values(StackQuickClicks{"sevenPixelsFromTheSecondCorner", 1, {5, 5}, true},
                    StackQuickClicks{"sixPixelsFromTheThirdCorner", 2, {-4, 5}, true},
                    StackQuickClicks{"tenPixelsFromTheThirdCorner", 2, {6, 8}, true},
                    StackQuickClicks{"onThePixelOfTheThirdCorner", 2, {0, 0}, false},
                    StackQuickClicks{"twoPixelsFromTheThirdCorner", 2, {2, 0}, false},
                    StackQuickClicks{"oneAndAHalfPixelsFromTheThirdCorner", 2, {-1, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

enum class StackClosing { Return, DoubleClickOnTheLastCorner, QuickClickBesideTheLastCorner };

struct StackTooFewCorners {
  const char* name;
  int corners;  // clicked one by one
  StackClosing closing;
};

class StackViewOnScreenTooFewCorners : public StackViewOnScreenDrawingFixture,
                                       public testing::WithParamInterface<StackTooFewCorners> {};

// Asked to close with fewer than three corners, the polygon stays open and says why; a third
// corner then closes it with Return.
TEST_P(StackViewOnScreenTooFewCorners, TheOpenPolygonSaysWhy) {
  const auto& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startDrawing(false));
  const auto corners = triangle();
  const int single = c.closing == StackClosing::Return ? c.corners : c.corners - 1;
  click(corners, 0, single);
  if (c.closing == StackClosing::Return) {
    QTest::keyClick(window(), Qt::Key_Return);
  } else if (c.closing == StackClosing::DoubleClickOnTheLastCorner) {
    tavri::test::clickTwice(*view_.renderWidget(), tavri::test::TwoClicks::DoubleClick, widgetPoint(corners[single]));
  } else {
    const auto& last = corners[single];
    tavri::test::clickQuickly(window(), windowPoint(last), windowPoint({last[0] + 1, last[1] - 1}));
  }

  EXPECT_TRUE(view_.drawing());
  EXPECT_THAT(handed_, IsEmpty());
  EXPECT_THAT(shownNotifications(), ElementsAre("Can not close polygon because it has fewer than three corners."));
  click(corners, c.corners, 3);
  QTest::keyClick(window(), Qt::Key_Return);
  EXPECT_FALSE(view_.drawing());
  expectHanded(corners);
}

INSTANTIATE_TEST_SUITE_P(
    Closings, StackViewOnScreenTooFewCorners,
    testing::Values(StackTooFewCorners{"oneCornerReturn", 1, StackClosing::Return},
                    StackTooFewCorners{"twoCornersReturn", 2, StackClosing::Return},
                    StackTooFewCorners{"oneCornerDoubleClicked", 1, StackClosing::DoubleClickOnTheLastCorner},
                    StackTooFewCorners{"twoCornersTheSecondDoubleClicked", 2, StackClosing::DoubleClickOnTheLastCorner},
                    StackTooFewCorners{"twoCornersTheSecondClickedTwiceQuickly", 2,
                                       StackClosing::QuickClickBesideTheLastCorner}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
