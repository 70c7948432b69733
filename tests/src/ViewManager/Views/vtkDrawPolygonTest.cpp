#include "src/ViewManager/Views/vtkDrawPolygon.h"

#include <gmock/gmock.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>
#include <vtkCellData.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Points = std::vector<std::pair<double, double>>;

constexpr const char* crossingWarning = "The polygon must not intersect with itself.";
constexpr const char* closingWarning = "Can not close polygon because it would intersect with itself.";
constexpr const char* tooFewWarning = "Can not close polygon because it has fewer than three corners.";

// A 201 x 201 window seeing world (0, 0) to (200, 200): display coordinates run over 200 pixels
// from the first to the last pixel centre, so one world unit is exactly one display pixel.
class DrawPolygonTest : public testing::Test {
protected:
  DrawPolygonTest() {
    window_->SetOffScreenRendering(1);
    window_->SetSize(201, 201);
    window_->AddRenderer(renderer_);
    renderer_->SetBackground(1, 1, 1);
    vtkCamera* camera = renderer_->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetPosition(100, 100, 10);
    camera->SetFocalPoint(100, 100, 0);
    camera->SetViewUp(0, 1, 0);
    camera->SetParallelScale(100);
    renderer_->AddActor(drawer_.getActor());
    window_->Render();
    QObject::connect(&drawer_, &vtkDrawPolygon::polygonClosed, [this](const auto& vertices) {
      Points points;
      for (const auto& v : vertices) points.emplace_back(v(0), v(1));
      closed_.push_back(points);
    });
  }

  void add(const Points& points) {
    for (const auto& [x, y] : points) drawer_.addPoint(x, y);
  }
  vtkPolyData* line() { return vtkPolyData::SafeDownCast(drawer_.getActor()->GetMapper()->GetInput()); }
  int colourIndex() { return vtkUnsignedCharArray::SafeDownCast(line()->GetCellData()->GetScalars())->GetValue(0); }
  std::vector<std::string> warnings(const tavri::test::LogCapture& log) {
    std::vector<std::string> found;
    for (const auto& l : log.lines())
      if (l.find(crossingWarning) != std::string::npos || l.find(closingWarning) != std::string::npos) found.push_back(l);
    return found;
  }

  vtkNew<vtkRenderer> renderer_;
  vtkNew<vtkRenderWindow> window_;
  vtkDrawPolygon drawer_{renderer_, nullptr};
  std::vector<Points> closed_;
};

TEST_F(DrawPolygonTest, UpToTwoVerticesEveryClickAddsAndReturnDoesNothing) {
  for (int placed = 0; placed < 3; ++placed) {
    EXPECT_FALSE(drawer_.tryClose(0));
    drawer_.addPoint(50, 50);
  }
  EXPECT_TRUE(closed_.empty());
  drawer_.addPoint(50, 50);  // three placed: a click on the first closes
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0], (Points{{50, 50}, {50, 50}, {50, 50}}));
}

TEST_F(DrawPolygonTest, SixteenPixelsFromTheFirstAddsAndLessCloses) {
  add({{50, 50}, {150, 50}, {150, 150}});
  drawer_.addPoint(50, 66);  // 16 pixels above the first vertex
  EXPECT_TRUE(closed_.empty());
  drawer_.addPoint(50 + 15.9, 50);
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0], (Points{{50, 50}, {150, 50}, {150, 150}, {50, 66}}));
  drawer_.addPoint(10, 10);  // closed: nothing more is taken
  EXPECT_EQ(closed_.size(), 1u);
}

struct CrossingCase {
  const char* name;
  Points placed;
  std::pair<double, double> next;
  bool refused;
};

class DrawPolygonCrossing : public DrawPolygonTest, public testing::WithParamInterface<CrossingCase> {};

TEST_P(DrawPolygonCrossing, RefusesVerticesWhoseSideMeetsASideThatIsNotItsNeighbour) {
  const auto& c = GetParam();
  add(c.placed);
  tavri::test::LogCapture log;
  drawer_.addPoint(c.next.first, c.next.second);
  Points expected = c.placed;
  if (!c.refused) expected.push_back(c.next);
  drawer_.setCurrentPoint(0, 0);  // far from every first vertex: the line ends there
  EXPECT_EQ(line()->GetNumberOfPoints(), static_cast<vtkIdType>(expected.size() + 1));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    double p[3];
    line()->GetPoint(static_cast<vtkIdType>(i), p);
    EXPECT_THAT(p, ElementsAre(expected[i].first, expected[i].second, testing::DoubleNear(0.1, 1e-6)));
  }
  if (c.refused)
    EXPECT_THAT(warnings(log), ElementsAre(HasSubstr(crossingWarning)));
  else
    EXPECT_TRUE(warnings(log).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Segments, DrawPolygonCrossing,
    testing::Values(
        CrossingCase{"thirdVertexNeverRefused", {{20, 20}, {120, 20}}, {20, 21}, false},
        CrossingCase{"crossing", {{20, 20}, {120, 20}, {120, 120}}, {70, 10}, true},
        // Back on the corner (120, 20): both sides there end where the new one ends.
        CrossingCase{"touchingAtAVertex", {{20, 20}, {120, 20}, {120, 120}, {70, 120}}, {120, 20}, false},
        // On the first side between its corners: the polygon would touch itself there.
        CrossingCase{"endingOnASegment", {{20, 20}, {120, 20}, {120, 120}, {70, 120}}, {70, 20}, true},
        CrossingCase{"parallelEndingOnASegment", {{20, 20}, {120, 20}, {120, 120}, {100, 120}}, {100, 20}, true},
        CrossingCase{"parallelOverlapping", {{20, 20}, {120, 20}, {120, 120}, {100, 120}}, {100, 30}, false},
        // Through the corner (70, 70), from one side of the line the first two sides make to the other.
        CrossingCase{"throughACorner", {{20, 20}, {70, 70}, {120, 120}, {20, 120}}, {120, 20}, true},
        CrossingCase{"newVerticalCrosses", {{20, 40}, {120, 40}, {120, 120}, {70, 120}}, {70, 10}, true},
        CrossingCase{"testedVerticalCrossed", {{60, 20}, {60, 120}, {120, 120}, {120, 80}}, {20, 80}, true},
        CrossingCase{"bothVerticalNeverCross", {{60, 20}, {60, 120}, {120, 120}, {60, 150}}, {60, 160}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// `corners` corners on a circle, counter-clockwise from `startDegrees`.
Points drawPolygonCircle(int corners, double radius, double cx, double cy, double startDegrees) {
  Points points;
  for (int k = 0; k < corners; ++k) {
    const double angle = (startDegrees + 360.0 * k / corners) * 3.14159265358979323846 / 180;
    points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
  return points;
}

Points drawPolygonWithLastTwice(Points points) {
  points.push_back(points.back());
  return points;
}

struct ClosingCase {
  const char* name;
  Points placed;
  bool closes;
};

class DrawPolygonClosing : public DrawPolygonTest, public testing::WithParamInterface<ClosingCase> {};

// The closing side from the last corner to the first is a neighbour of the last side and of the
// first: it meets both at a corner by design, whatever the rounding there.
TEST_P(DrawPolygonClosing, ClosesUnlessTheClosingSideMeetsASideThatIsNotItsNeighbour) {
  const auto& c = GetParam();
  add(c.placed);
  drawer_.setCurrentPoint(c.placed.front().first, c.placed.front().second);  // the line snaps shut
  EXPECT_EQ(colourIndex(), c.closes ? 2 : 0);
  tavri::test::LogCapture log;
  EXPECT_EQ(drawer_.tryClose(0), c.closes);
  if (c.closes) {
    EXPECT_TRUE(warnings(log).empty());
    EXPECT_THAT(closed_, ElementsAre(c.placed));
  } else {
    EXPECT_THAT(warnings(log), ElementsAre(HasSubstr(closingWarning)));
    EXPECT_TRUE(closed_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, DrawPolygonClosing,
    testing::Values(ClosingCase{"aRectangle", {{50, 50}, {150, 50}, {150, 150}, {50, 150}}, true},
                    ClosingCase{"aCircleOf24Corners", drawPolygonCircle(24, 160, 610, 410, 1), true},
                    // Its first corner has an angle of 0.1 degrees.
                    ClosingCase{"aSliver", {{100.5, 100.25}, {157.5, 100.35}, {157.5, 102.35}}, true},
                    // A corner clicked twice adds a side of no length before the closing side.
                    ClosingCase{"aHexagonWithItsLastCornerTwice",
                                drawPolygonWithLastTwice(drawPolygonCircle(6, 40, 61, 41, 35)), true},
                    ClosingCase{"aBowTie", {{20, 20}, {120, 20}, {20, 120}, {120, 120}}, false},
                    // The corner (20, 70) lies on the closing side from (20, 120) to (20, 20).
                    ClosingCase{"aCornerOnTheClosingSide", {{20, 20}, {120, 20}, {20, 70}, {120, 120}, {20, 120}},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawPolygonTest, ARefusedClosingWarnsOnceAndTheClickIsTriedAsAVertex) {
  // A bow: the closing segment from (120, 120) back to (20, 20) would cross (120, 20)-(20, 120).
  add({{20, 20}, {120, 20}, {20, 120}, {120, 120}});
  tavri::test::LogCapture log;
  EXPECT_FALSE(drawer_.tryClose(0));
  drawer_.addPoint(70, 60);  // crosses too
  EXPECT_THAT(warnings(log), ElementsAre(HasSubstr(closingWarning), HasSubstr(crossingWarning)));
  EXPECT_TRUE(closed_.empty());
}

TEST_F(DrawPolygonTest, TheRubberBandIsGreenRedOrBlue) {
  add({{50, 50}, {150, 50}, {150, 150}});
  drawer_.setCurrentPoint(100, 150);
  EXPECT_EQ(colourIndex(), 1);
  drawer_.setCurrentPoint(100, 10);  // would cross (50, 50)-(150, 50)
  EXPECT_EQ(colourIndex(), 0);
  drawer_.setCurrentPoint(55, 52);  // within 16 pixels: snaps shut
  EXPECT_EQ(colourIndex(), 2);
  double last[3];
  line()->GetPoint(3, last);
  EXPECT_THAT(last, ElementsAre(50, 50, testing::DoubleNear(0.1, 1e-6)));

  drawer_.setCurrentPoint(100, 150);
  window_->Render();
  vtkNew<vtkWindowToImageFilter> capture;
  capture->SetInput(window_);
  capture->Update();
  auto* pixel = static_cast<unsigned char*>(capture->GetOutput()->GetScalarPointer(100, 50, 0));
  EXPECT_THAT((std::array<int, 3>{pixel[0], pixel[1], pixel[2]}), ElementsAre(0, 255, 0));
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputConnection(capture->GetOutputPort());
  writer->SetFileName(TAVRI_VIEW_TEST_OUTPUT "/vtkDrawPolygon-band.png");
  writer->Write();
}

TEST_F(DrawPolygonTest, BackSpaceDropsTheLastVertex) {
  drawer_.removeLastPoint();
  EXPECT_FALSE(drawer_.getActor()->GetVisibility());
  add({{50, 50}, {150, 50}});
  drawer_.removeLastPoint();
  drawer_.setCurrentPoint(10, 10);
  EXPECT_EQ(line()->GetNumberOfPoints(), 2);
  drawer_.removeLastPoint();
  EXPECT_FALSE(drawer_.getActor()->GetVisibility());
}

// Return, or a double-click on the last corner: with fewer than three corners the polygon stays
// open and says why, each time.
TEST_F(DrawPolygonTest, ClosingWithFewerThanThreeCornersSaysWhy) {
  tavri::test::LogCapture log;
  for (const auto& [x, y] : Points{{50, 50}, {150, 50}, {150, 150}}) {
    EXPECT_FALSE(drawer_.close());
    drawer_.addPoint(x, y);
  }
  int said = 0;
  for (const auto& l : log.lines()) said += l.find(tooFewWarning) != std::string::npos;
  EXPECT_EQ(said, 3);
  EXPECT_TRUE(closed_.empty());
  EXPECT_TRUE(drawer_.close());
  EXPECT_THAT(closed_, ElementsAre(Points{{50, 50}, {150, 50}, {150, 150}}));
}

struct DoubleClickCase {
  const char* name;
  std::pair<double, double> second;  // after a click on (150, 150); one world unit is one pixel
  bool closes;
};

class DrawPolygonDoubleClick : public DrawPolygonTest, public testing::WithParamInterface<DoubleClickCase> {};

// The second click of a double-click closes the polygon closer than 3 pixels to the click before
// it; farther away it is a corner of its own.
TEST_P(DrawPolygonDoubleClick, ClosesOnThePlaceOfTheClickBefore) {
  const auto& c = GetParam();
  add({{50, 50}, {150, 50}, {150, 150}});
  drawer_.addDoubleClick(c.second.first, c.second.second);
  if (c.closes) {
    EXPECT_THAT(closed_, ElementsAre(Points{{50, 50}, {150, 50}, {150, 150}}));
    return;
  }
  EXPECT_TRUE(closed_.empty());
  EXPECT_TRUE(drawer_.close());
  EXPECT_THAT(closed_, ElementsAre(Points{{50, 50}, {150, 50}, {150, 150}, c.second}));
}

INSTANTIATE_TEST_SUITE_P(
    Places, DrawPolygonDoubleClick,
    testing::Values(DoubleClickCase{"onTheClick", {150, 150}, true},
                    DoubleClickCase{"justUnderThreePixelsAway", {150 - 2.9, 150}, true},
                    DoubleClickCase{"threePixelsAway", {150, 153}, false},
                    // 3.1 pixels: the toolkit takes it for a double-click, as up to 5 along each axis.
                    DoubleClickCase{"twoPixelsAlongEachAxis", {147.8, 152.2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
