// The 3-D cloud of scores and loadings, shown at its default size; the user rotates and zooms
// through the render widget, and the colours are read where the points are drawn.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cmath>

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot3D.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/src/ViewManager/Views/ScoresLoadingsPlot/ScoresTestProject.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

using tavri::test::ScoresTestProject;

// Drives a shown 3-D plot with real key and mouse events over the base fixture's project. Pictures
// are checked by turning a world point into a widget pixel and counting close colours around it,
// turns by comparing camera directions before and after.
class ScoreLoadingPlot3DTest : public ScoresTestProject {
protected:
  void SetUp() override {
    ScoresTestProject::SetUp();
    plot_.setModel(&model_.getComponentAnalysisModel());
    tavri::test::showAndExpose(plot_);
    // A widget of no size would give no picture to read; a failed ASSERT here keeps the test body
    // from running.
    ASSERT_GT(widget().width(), 0);
    ASSERT_GT(widget().height(), 0);
  }

  QVTKOpenGLNativeWidget& widget() { return *plot_.getRenderWidget(); }
  vtkCamera& camera() { return *plot_.getRenderer()->GetActiveCamera(); }

  /// What the render widget shows once the pending frame is drawn.
  QImage onScreen() {
    // Drawing may still be queued as an event, so the queue is run before the framebuffer is read.
    QCoreApplication::processEvents();
    return widget().grabFramebuffer();
  }
  /// Where a world point appears in the widget's picture (top row first).
  QPoint pixelOf(double x, double y, double z) {
    vtkRenderer* renderer = plot_.getRenderer();
    renderer->SetWorldPoint(x, y, z, 1);
    renderer->WorldToDisplay();
    double display[3];
    renderer->GetDisplayPoint(display);
    // VTK gives device pixels counted from the bottom, while Qt counts logical pixels from the
    // top. At a ratio of 2 and a height of 300, the display point (100, 100) becomes (50, 249).
    const double scale = widget().devicePixelRatioF();
    return {static_cast<int>(std::lround(display[0] / scale)),
            widget().height() - 1 - static_cast<int>(std::lround(display[1] / scale))};
  }
  // Counts the pixels close to the colour in a patch of 5 by 5 device pixels centred on the point.
  // The picture is in device pixels, so the logical position is scaled up again.
  int near(const QImage& picture, QPoint at, QRgb color) {
    const double scale = widget().devicePixelRatioF();
    const QPoint device(static_cast<int>(at.x() * scale), static_cast<int>(at.y() * scale));
    return tavri::test::countNear(picture, color, 40, QRect(device - QPoint(2, 2), QSize(5, 5)));
  }
  // Moves in four equal steps between press and release; 60 pixels go as 15, 30, 45 and 60. The
  // move events are built by hand to carry the held button in their buttons, while their own
  // button is NoButton, as Qt has it for moves.
  void drag(Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(&widget(), button, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + (to - from) * step / 4;
      QMouseEvent move(QEvent::MouseMove, at, widget().mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
      QApplication::sendEvent(&widget(), &move);
    }
    QTest::mouseRelease(&widget(), button, Qt::NoModifier, to);
  }
  // Vector from the focal point to the camera. Zooming changes its length, a rotation its
  // direction.
  std::array<double, 3> direction() {
    double position[3];
    double focal[3];
    camera().GetPosition(position);
    camera().GetFocalPoint(focal);
    return {position[0] - focal[0], position[1] - focal[1], position[2] - focal[2]};
  }

  // Was given a pointer into the inherited model; as a member of the derived class it is destroyed
  // before that model.
  ScoreLoadingPlot3D plot_;
};

// Angle in degrees from 0 to 180, without a sign, so a left turn and a right turn look the same.
// (1, 0, 0) and (0, 1, 0) have the dot product 0 and give 90. Neither vector may have length 0.
// The clamp catches a quotient that rounding pushed just above 1, for which acos would return NaN.
double scoreLoadingPlot3DAngle(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  return std::acos(std::clamp(dot / (na * nb), -1.0, 1.0)) * 180 / M_PI;
}

TEST_F(ScoreLoadingPlot3DTest, TheAxesBoxKeepsEverySideAtLeastAQuarterOfTheLongest) {
  struct Case {
    const char* name;
    std::vector<double> x, y, z;
    std::array<double, 6> bounds;
  };
  // Bounds are the minimum and maximum of x, y and z in turn. In the second case the largest
  // half-range is 2, a quarter of it 0.5, and the constant 7 becomes 6.5 to 7.5. In the third the
  // half-ranges are 4, 2 and 1, and 1 is just the quarter needed.
  const Case cases[] = {
      {"three constant coordinates collapse to the point", {2, 2}, {3, 3}, {-1, -1}, {2, 2, 3, 3, -1, -1}},
      {"a constant one gets a quarter of the largest half-range", {0, 4}, {1, 3}, {7, 7}, {0, 4, 1, 3, 6.5, 7.5}},
      {"all spread keep their ranges", {0, 8}, {0, 4}, {0, 2}, {0, 8, 0, 4, 0, 2}},
  };
  for (const Case& c : cases) {
    plot_.setData(c.x, c.y, c.z);
    EXPECT_EQ(plot_.getPointCount(), 2) << c.name;
    const auto bounds = plot_.getAxesBounds();
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(bounds[k], c.bounds[k]) << c.name << " bound " << k;
  }
  // Unequal lengths change nothing; no points empty the cloud and keep the box.
  plot_.setData({1, 2, 3}, {1, 2}, {1, 2, 3});
  // Cutting the lists to the shortest would also leave 2 points; the bound of 8 read below tells
  // that the earlier data stayed.
  EXPECT_EQ(plot_.getPointCount(), 2);
  plot_.setData({}, {}, {});
  EXPECT_EQ(plot_.getPointCount(), 0);
  EXPECT_DOUBLE_EQ(plot_.getAxesBounds()[1], 8);
  // A colour count other than the point count changes nothing.
  plot_.setData({0, 1}, {0, 1}, {0, 1});
  plot_.setColors({QColor(255, 0, 0)});
  EXPECT_EQ(plot_.getPointColors(), std::vector<QColor>(2, QColor(0, 0, 255)));
}

// Spot 3 lies in both regions, so the order in which A and C are shown decides its colour. The
// colours are checked as the plot reports them and again as they reach the screen.
TEST_F(ScoreLoadingPlot3DTest, ScoresByRegionTakeTheLaterRegionsColourAndLeaveTheRestGrey) {
  showRegion(a_);
  showRegion(c_);
  model_.getRegions().add();  // a model without a region
  showAnalysis(pca_);
  plot_.setComponents(0, 1, 2, SCORES_BY_REGION);
  ASSERT_EQ(plot_.getPointCount(), 100);
  const auto colors = plot_.getPointColors();
  EXPECT_EQ(colors[3], QColor(0, 255, 0)) << "spot 3 lies in A and in C, which comes later";
  EXPECT_EQ(colors[0], QColor(255, 0, 0)) << "spot 0 lies in A only";
  EXPECT_EQ(colors[9], QColor(150, 150, 150)) << "spot 9 lies in no shown region";
  EXPECT_EQ(plot_.getAxisTitle(0), "Component 1");
  EXPECT_EQ(plot_.getAxisTitle(2), "Component 3");

  const QImage picture = onScreen();
  tavri::test::keepPicture(picture, "ScoreLoadingPlot3D-ByRegion");
  EXPECT_GT(near(picture, pixelOf(3, 0, -3), qRgb(0, 255, 0)), 0);
  EXPECT_GT(near(picture, pixelOf(0, 0, 0), qRgb(255, 0, 0)), 0);
  EXPECT_GT(near(picture, pixelOf(9, 0, -9), qRgb(150, 150, 150)), 0);
  EXPECT_EQ(near(picture, pixelOf(9, 0, -9), qRgb(0, 255, 0)), 0);

  // Loadings are never coloured by region.
  plot_.setComponents(0, 1, 2, LOADINGS);
  ASSERT_EQ(plot_.getPointCount(), 6);
  EXPECT_EQ(plot_.getPointColors(), std::vector<QColor>(6, QColor(0, 0, 255)));
  // Plain scores are blue.
  plot_.setComponents(0, 1, 2, SCORES);
  EXPECT_EQ(plot_.getPointColors(), std::vector<QColor>(100, QColor(0, 0, 255)));
}

TEST_F(ScoreLoadingPlot3DTest, KeysZoomAndTurnAndOnlyTheRightButtonRotates) {
  showAnalysis(pca_);
  plot_.setComponents(0, 1, 2, SCORES);
  onScreen();
  const double distance = camera().GetDistance();
  // Plus divides the camera distance by 1.2 and Minus multiplies it back: 12 goes to 10 and to 12
  // again.
  QTest::keyClick(&widget(), Qt::Key_Plus);
  EXPECT_NEAR(camera().GetDistance(), distance / 1.2, 1e-9 * distance);
  QTest::keyClick(&widget(), Qt::Key_Minus);
  EXPECT_NEAR(camera().GetDistance(), distance, 1e-9 * distance);

  plot_.setTurnRate(30);
  const auto before = direction();
  QTest::keyClick(&widget(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_NEAR(scoreLoadingPlot3DAngle(before, direction()), 30, 1e-6);

  const QPoint centre = widget().rect().center();
  // Taken after the key turn, so the drags are measured from the turned camera.
  const auto unturned = direction();
  drag(Qt::LeftButton, centre, centre + QPoint(60, 0));
  EXPECT_NEAR(scoreLoadingPlot3DAngle(unturned, direction()), 0, 1e-9) << "the left button does nothing";
  drag(Qt::RightButton, centre, centre + QPoint(60, 0));
  EXPECT_GT(scoreLoadingPlot3DAngle(unturned, direction()), 5) << "a right drag rotates";
  EXPECT_NEAR(camera().GetDistance(), distance, 1e-6 * distance) << "rotation keeps the distance";
}

TEST_F(ScoreLoadingPlot3DTest, AThirdAxisBeyondTwoComponentsAndANewAnalysisLeaveTheCloudAsSaid) {
  showAnalysis(nmf_);
  plot_.setComponents(0, 1, 2, SCORES);
  EXPECT_EQ(plot_.getPointCount(), 0) << "two components have no third";
  // The second component serves as both y and z, so two components are enough for a cloud.
  plot_.setComponents(0, 1, 1, SCORES);
  EXPECT_EQ(plot_.getPointCount(), 100);

  QTest::keyClick(&widget(), Qt::Key_Plus);
  showAnalysis(pca_);
  // No setComponents follows the new analysis: the plot empties itself and turns its camera home.
  EXPECT_EQ(plot_.getPointCount(), 0) << "a change of analysis empties the cloud";
  const auto home = direction();
  EXPECT_NEAR(home[1], 0, 1e-9);
  EXPECT_NEAR(home[0], home[2], 1e-9) << "the camera is back home, looking from (1, 0, 1)";
}

}  // namespace
