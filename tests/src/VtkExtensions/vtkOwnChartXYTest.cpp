/*
 * Drives the XY chart inside an off-screen VTK view and checks its ranges, limits, selections and
 * painted pixels. A helper view owns the chart and turns data points into display pixels, so that
 * most mouse, wheel and key input travels from the interactor through the scene to the chart. The
 * pixel of a data point depends on the last paint, so tests render before they ask for one and
 * again after the ranges have changed. Ctrl is pressed through Qt, apart from the flag that VTK
 * events carry. Tests that paint are skipped when no display is set.
 */
#include "src/VtkExtensions/vtkOwnChartXY.h"

#include "src/VtkExtensions/Ellipse.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <vtkAxis.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkContextKeyEvent.h>
#include <vtkContextMouseEvent.h>
#include <vtkContextScene.h>
#include <vtkContextTransform.h>
#include <vtkContextView.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPlot.h>
#include <vtkPlotBar.h>
#include <vtkPlotLine.h>
#include <vtkPlotPoints.h>
#include <vtkPlotStacked.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTable.h>
#include <vtkTransform2D.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window's size in pixels, which also bounds the area read back in nonWhitePixels.
constexpr int ownChartWidth = 400;
constexpr int ownChartHeight = 300;

using OwnChartPoints = std::vector<std::pair<float, float>>;

// One row for each point, x in column 0 and y in column 1. The columns are added empty and get
// their length together from SetNumberOfRows, so they have to be in the table before that call.
vtkSmartPointer<vtkTable> ownChartTable(const OwnChartPoints& points) {
  auto table = vtkSmartPointer<vtkTable>::New();
  vtkNew<vtkFloatArray> x;
  x->SetName("x");
  vtkNew<vtkFloatArray> y;
  y->SetName("y");
  table->AddColumn(x);
  table->AddColumn(y);
  table->SetNumberOfRows(static_cast<vtkIdType>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    table->SetValue(static_cast<vtkIdType>(i), 0, points[i].first);
    table->SetValue(static_cast<vtkIdType>(i), 1, points[i].second);
  }
  return table;
}

std::vector<vtkIdType> ownChartSelection(vtkPlot* plot) {
  std::vector<vtkIdType> ids;
  // A null selection and an empty one both come out as an empty list, so tests need not tell them
  // apart.
  if (auto* selection = plot->GetSelection()) {
    for (vtkIdType i = 0; i < selection->GetNumberOfTuples(); ++i) ids.push_back(selection->GetValue(i));
  }
  return ids;
}

// Puts the ids on the plot directly, past the chart. The box selection test relies on this raising
// no SelectionChangedEvent on the chart, since it counts exactly one event in all.
void ownChartSetSelection(vtkPlot* plot, const std::vector<vtkIdType>& ids) {
  vtkNew<vtkIdTypeArray> selection;
  for (vtkIdType id : ids) selection->InsertNextValue(id);
  plot->SetSelection(selection);
}

// Ctrl (with other modifiers) as the application sees it: a key event through Qt, as from the
// keyboard.
class OwnChartControlKey {
public:
  // The key stays down until the object is destroyed, so its scope has to enclose the whole mouse
  // press and release. The check reports at once when Qt's application-wide modifiers did not
  // follow the key event.
  explicit OwnChartControlKey(Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyPress(&widget_, Qt::Key_Control, modifiers);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), modifiers);
  }
  // Released without modifiers, so that no held key leaks into the clicks that follow.
  ~OwnChartControlKey() { QTest::keyRelease(&widget_, Qt::Key_Control, Qt::NoModifier); }

private:
  QWidget widget_;
};

// A chart alone in an off-screen context view, driven through the view's interactor as the
// window system would.
class OwnChartView {
public:
  OwnChartView() {
    // Has to be set before the first render, which would otherwise open a visible window.
    view->GetRenderWindow()->SetOffScreenRendering(true);
    view->GetRenderWindow()->SetSize(ownChartWidth, ownChartHeight);
    // White is the reference for nonWhitePixels and for the background check in the ellipse test.
    view->GetRenderer()->SetBackground(1.0, 1.0, 1.0);
    view->GetScene()->AddItem(chart);
    chart->SetActionToButton(vtkChart::SELECT, vtkContextMouseEvent::LEFT_BUTTON);
    chart->SetActionToButton(vtkChart::PAN, vtkContextMouseEvent::RIGHT_BUTTON);
  }

  // The type has to be one the chart supports: for others AddPlot gives null, and the result is
  // used here without a check.
  vtkPlot* add(int type, const OwnChartPoints& points) {
    vtkPlot* plot = chart->AddPlot(type);
    tables.push_back(ownChartTable(points));
    plot->SetInputData(tables.back(), 0, 1);
    return plot;
  }

  void render() { view->GetRenderWindow()->Render(); }

  // Display pixel of a data point of corner 0 (the scene's origin is the display's).
  std::pair<int, int> pixelOf(double x, double y) {
    // Uses the transform of the last paint, so call render() first if data or ranges have changed.
    // Rounding to whole pixels moves the point by up to half a pixel, which the tolerances of the
    // tests allow for.
    const double data[2] = {x, y};
    double scene[2];
    chart->GetTransforms()[0]->GetTransform()->TransformPoints(data, scene, 1);
    return {static_cast<int>(std::lround(scene[0])), static_cast<int>(std::lround(scene[1]))};
  }

  // One notch of the wheel at the given pixel. The axis ranges change at once, while pixelOf needs
  // another render to follow them.
  void wheel(std::pair<int, int> at, bool forward) {
    interactor()->SetEventInformation(at.first, at.second, 0, 0);
    interactor()->InvokeEvent(forward ? vtkCommand::MouseWheelForwardEvent : vtkCommand::MouseWheelBackwardEvent);
  }

  // Press at one pixel, release at another; the VTK Ctrl flag as a Qt widget would pass it.
  void drag(std::pair<int, int> from, std::pair<int, int> to, bool left = true, int vtkControl = 0) {
    interactor()->SetEventInformation(from.first, from.second, vtkControl, 0);
    interactor()->InvokeEvent(left ? vtkCommand::LeftButtonPressEvent : vtkCommand::MiddleButtonPressEvent);
    // The release has no position of its own and happens where the move ended.
    interactor()->SetEventInformation(to.first, to.second, vtkControl, 0);
    interactor()->InvokeEvent(vtkCommand::MouseMoveEvent);
    interactor()->InvokeEvent(left ? vtkCommand::LeftButtonReleaseEvent : vtkCommand::MiddleButtonReleaseEvent);
  }

  // A drag of no length: press, a move to the same pixel, release.
  void click(std::pair<int, int> at) { drag(at, at); }

  void key(char code, const char* keySymbol) {
    // Both modifier flags are 0, so a Ctrl combination has to be given as its control character,
    // such as '\x01' for Ctrl-A.
    interactor()->SetKeyEventInformation(0, 0, code, 1, keySymbol);
    interactor()->InvokeEvent(vtkCommand::KeyPressEvent);
    interactor()->InvokeEvent(vtkCommand::KeyReleaseEvent);
  }

  std::pair<double, double> range(int axis) {
    return {chart->GetAxis(axis)->GetMinimum(), chart->GetAxis(axis)->GetMaximum()};
  }

  // The pixels come as packed RGB, three bytes each, with both corners included. A pixel counts
  // once when at least one channel is below 250: (249, 255, 255) counts, (250, 250, 250) does not.
  int nonWhitePixels() {
    vtkNew<vtkUnsignedCharArray> pixels;
    view->GetRenderWindow()->GetPixelData(0, 0, ownChartWidth - 1, ownChartHeight - 1, 0, pixels);
    int count = 0;
    for (vtkIdType i = 0; i < pixels->GetNumberOfTuples(); ++i) {
      if (pixels->GetValue(3 * i) < 250 || pixels->GetValue(3 * i + 1) < 250 || pixels->GetValue(3 * i + 2) < 250) ++count;
    }
    return count;
  }

  vtkRenderWindowInteractor* interactor() { return view->GetInteractor(); }

  vtkNew<vtkContextView> view;
  vtkSmartPointer<vtkOwnChartXY> chart = vtkSmartPointer<vtkOwnChartXY>::New();
  // One table for each add(), in the order of the calls.
  std::vector<vtkSmartPointer<vtkTable>> tables;
};

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. It goes first in a test, before a view is made.
#define OWN_CHART_NEEDS_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)"

struct OwnChartPlotType {
  const char* name;
  int type;
  // Null when the chart has to refuse the type.
  const char* className;
};

class VtkOwnChartXYPlotTypes : public testing::TestWithParam<OwnChartPlotType> {};

// Runs without a display, since nothing is painted. A refused type has to give null and also leave
// the chart without a plot.
TEST_P(VtkOwnChartXYPlotTypes, AddsLinePointBarAndStackedPlotsOnly) {
  auto chart = vtkSmartPointer<vtkOwnChartXY>::New();
  vtkPlot* plot = chart->AddPlot(GetParam().type);
  if (GetParam().className == nullptr) {
    EXPECT_EQ(plot, nullptr);
    EXPECT_EQ(chart->GetNumberOfPlots(), 0);
  } else {
    ASSERT_NE(plot, nullptr);
    EXPECT_STREQ(plot->GetClassName(), GetParam().className);
    EXPECT_EQ(chart->GetNumberOfPlots(), 1);
    EXPECT_EQ(chart->GetPlotCorner(plot), 0);
  }
}

// The name becomes the end of the test's name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(VtkOwnChartXY, VtkOwnChartXYPlotTypes,
                         testing::Values(OwnChartPlotType{"line", vtkChart::LINE, "vtkPlotLine"},
                                         OwnChartPlotType{"points", vtkChart::POINTS, "vtkPlotPoints"},
                                         OwnChartPlotType{"bar", vtkChart::BAR, "vtkPlotBar"},
                                         OwnChartPlotType{"stacked", vtkChart::STACKED, "vtkPlotStacked"},
                                         OwnChartPlotType{"bag", vtkChart::BAG, nullptr},
                                         OwnChartPlotType{"negative", -1, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VtkOwnChartXY, IsAnXYChartWithItsOwnNameAndPrintout) {
  auto chart = vtkSmartPointer<vtkOwnChartXY>::New();
  EXPECT_STREQ(chart->GetClassName(), "vtkOwnChartXY");
  EXPECT_TRUE(chart->IsA("vtkChart"));
  EXPECT_TRUE(chart->GetForceAxesToBounds());
  EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetTitle(), "Y Axis");
  EXPECT_EQ(chart->GetAxis(vtkAxis::BOTTOM)->GetTitle(), "X Axis");
  // A null plot is refused with index −1 and is not counted: the printout below still finds two
  // plots after two more calls.
  EXPECT_EQ(chart->AddPlot(static_cast<vtkPlot*>(nullptr)), -1);
  chart->AddPlot(vtkChart::POINTS);
  chart->AddPlot(vtkChart::LINE);
  std::ostringstream printout;
  chart->Print(printout);
  EXPECT_THAT(printout.str(), testing::HasSubstr("Axes: "));
  EXPECT_THAT(printout.str(), testing::HasSubstr("Number of plots: 2"));
  EXPECT_THAT(printout.str(), testing::HasSubstr("Plot 1:"));
  // Setting the value already held must not touch the modification time, or whatever watches it
  // would update for nothing. A real change has to raise it.
  const auto before = chart->GetMTime();
  chart->SetForceAxesToBounds(true);
  EXPECT_EQ(chart->GetMTime(), before);
  chart->ForceAxesToBoundsOff();
  EXPECT_FALSE(chart->GetForceAxesToBounds());
  EXPECT_GT(chart->GetMTime(), before);
}

TEST(VtkOwnChartXY, AxisLimitsFollowTheDataWidenedByATenth) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::POINTS, {{0, 0}, {10, 1}});
  view.add(vtkChart::LINE, {{5, 2}, {20, 3}});
  view.render();
  vtkAxis* bottom = view.chart->GetAxis(vtkAxis::BOTTOM);
  // Both plots count: 0 to 10 and 5 to 20 together give 0 to 20.
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), std::make_pair(0.0, 20.0));
  // Extent 20: a tenth of it on each side.
  EXPECT_DOUBLE_EQ(bottom->GetMinimumLimit(), -2.0);
  EXPECT_DOUBLE_EQ(bottom->GetMaximumLimit(), 22.0);
  vtkAxis* left = view.chart->GetAxis(vtkAxis::LEFT);
  // y runs from 0 to 3 over both plots, so a tenth is 0.3.
  EXPECT_DOUBLE_EQ(left->GetMinimumLimit(), -0.3);
  EXPECT_DOUBLE_EQ(left->GetMaximumLimit(), 3.3);
  // The smaller of the extents 20 and 3, before any widening.
  EXPECT_DOUBLE_EQ(view.chart->GetSmallestDataExtent(), 3.0);
}

TEST(VtkOwnChartXY, ASinglePointLeavesTheAxesFree) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::POINTS, {{5, 3}});
  view.render();
  for (int axis : {vtkAxis::LEFT, vtkAxis::BOTTOM}) {
    // One point has no extent, and a tenth of nothing would pin both limits to the point. The
    // limits stay at the ends of double instead, and the shown range still has a width.
    EXPECT_EQ(view.chart->GetAxis(axis)->GetMinimumLimit(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(view.chart->GetAxis(axis)->GetMaximumLimit(), std::numeric_limits<double>::max());
    EXPECT_LT(view.range(axis).first, view.range(axis).second);
  }
}

TEST(VtkOwnChartXY, WheelZoomsAboutThePointerAndBackWidensByAQuarter) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::POINTS, {{0, 0}, {20, 2}});
  view.render();
  // Off the centre on purpose: x 5 lies a quarter of the way along 0 to 20, so a zoom about the
  // middle would fail the checks below.
  const auto pointer = view.pixelOf(5, 0.5);
  const auto [x0, x1] = view.range(vtkAxis::BOTTOM);
  view.wheel(pointer, true);
  const auto [zx0, zx1] = view.range(vtkAxis::BOTTOM);
  // Four fifths of the distances on either side of the pointer's data x: zx0 = px − 0.8 (px − x0).
  EXPECT_NEAR(zx1 - zx0, 0.8 * (x1 - x0), 1e-9);
  // Solves the formula for px. From 0 to 20 the range becomes about 1 to 17, and (1 − 0) / 0.2 and
  // (17 − 16) / 0.2 both give 5. The tolerance covers the pointer's rounding to a whole pixel.
  EXPECT_NEAR((zx0 - 0.8 * x0) / 0.2, 5, 0.1);
  EXPECT_NEAR((zx1 - 0.8 * x1) / 0.2, 5, 0.1);
  view.render();
  // Zoomed in twice, the x extent goes from 20 to 16 to 12.8. The step back to 16 then stays
  // inside the limits of −2 and 22 and is not cut.
  view.wheel(pointer, true);
  view.render();
  const auto [y0, y1] = view.range(vtkAxis::LEFT);
  const auto [bx0, bx1] = view.range(vtkAxis::BOTTOM);
  view.wheel(pointer, false);
  // 1.25 is the inverse of 0.8, so one step back undoes one step in.
  EXPECT_NEAR(view.range(vtkAxis::BOTTOM).second - view.range(vtkAxis::BOTTOM).first, 1.25 * (bx1 - bx0), 1e-9);
  EXPECT_NEAR(view.range(vtkAxis::LEFT).second - view.range(vtkAxis::LEFT).first, 1.25 * (y1 - y0), 1e-9);
  view.render();
  // The point under the pointer stays there.
  EXPECT_NEAR(view.pixelOf(5, 0.5).first, pointer.first, 1);
  EXPECT_NEAR(view.pixelOf(5, 0.5).second, pointer.second, 1);
}

TEST(VtkOwnChartXY, WheelStopsAtAHundredfoldMagnificationOfTheSmallestExtent) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::POINTS, {{0, 0}, {100, 2}});
  view.render();
  const auto pointer = view.pixelOf(50, 1);
  // Far more steps than can take effect. From 2, twenty steps of 0.8 leave about 0.0231, and the
  // next would give about 0.0184, below the floor of 0.02.
  for (int i = 0; i < 40; ++i) {
    view.wheel(pointer, true);
    view.render();
  }
  // Extents 100 and 2: the y extent may not fall below 2 / 100.
  const auto [y0, y1] = view.range(vtkAxis::LEFT);
  EXPECT_GE(y1 - y0, 0.02);
  // One more step would have crossed the floor, so the zoom did not stop early.
  EXPECT_LT(0.8 * (y1 - y0), 0.02);
}

TEST(VtkOwnChartXY, WheelOutsideTheAxisRangesDoesNothing) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::POINTS, {{0, 0}, {10, 10}});
  view.render();
  const auto x = view.range(vtkAxis::BOTTOM);
  const auto y = view.range(vtkAxis::LEFT);
  // Left of the left axis, below the bottom one.
  vtkContextMouseEvent outside;
  // The chart is called directly here, past the interactor and the scene, so the event's positions
  // are filled in by hand.
  outside.SetPos(vtkVector2f(5, 5));
  outside.SetScreenPos(vtkVector2i(5, 5));
  // The event counts as handled although nothing changes.
  EXPECT_TRUE(view.chart->MouseWheelEvent(outside, 1));
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), x);
  EXPECT_EQ(view.range(vtkAxis::LEFT), y);
}

TEST(VtkOwnChartXY, PanningStopsAtTheLimits) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::POINTS, {{0, 0}, {20, 2}});
  view.render();
  // Zooming about x 10 turns 0 to 20 into about 2 to 18, which leaves room to pan before the limit
  // is reached.
  view.wheel(view.pixelOf(10, 1), true);
  view.render();
  // Drag the data far to the right with the pan button: the view may move left to x = −2 only.
  const auto from = view.pixelOf(4, 1);
  view.interactor()->SetEventInformation(from.first, from.second, 0, 0);
  view.interactor()->InvokeEvent(vtkCommand::RightButtonPressEvent);
  // Ten moves of 20 pixels make 200. With 16 units across fewer than 400 pixels that is more than
  // 8 units, well over the 4 between 2 and the limit of −2.
  for (int step = 1; step <= 10; ++step) {
    view.interactor()->SetEventInformation(from.first + 20 * step, from.second, 0, 0);
    view.interactor()->InvokeEvent(vtkCommand::MouseMoveEvent);
  }
  view.interactor()->InvokeEvent(vtkCommand::RightButtonReleaseEvent);
  EXPECT_DOUBLE_EQ(view.range(vtkAxis::BOTTOM).first, -2.0);
  // The range keeps a width and has not collapsed onto the limit.
  EXPECT_GT(view.range(vtkAxis::BOTTOM).second, -2.0);
}

TEST(VtkOwnChartXY, KeysDoNothing) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  vtkPlot* plot = view.add(vtkChart::POINTS, {{0, 0}, {10, 10}});
  view.render();
  // Zoomed in first, so that a reset of the zoom would show in the range.
  view.wheel(view.pixelOf(5, 5), true);
  view.render();
  const auto x = view.range(vtkAxis::BOTTOM);
  const auto pointer = view.pixelOf(5, 5);
  // The scene gives keys to the item under the pointer.
  view.interactor()->SetEventInformation(pointer.first, pointer.second, 0, 0);
  view.interactor()->InvokeEvent(vtkCommand::MouseMoveEvent);
  view.key('r', "r");     // VTK's chart resets its zoom on r
  view.key('\x01', "a");  // and selects everything on Ctrl-A
  view.render();
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), x);
  EXPECT_THAT(ownChartSelection(plot), testing::IsEmpty());
  // Called directly as well, to see that the chart reports the key as handled.
  EXPECT_TRUE(view.chart->KeyPressEvent(vtkContextKeyEvent()));
}

TEST(VtkOwnChartXY, ClickSelectsThePointAndCtrlAddsIt) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  vtkPlot* plot = view.add(vtkChart::POINTS, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  view.render();
  std::vector<int> reported;
  std::vector<std::vector<vtkIdType>> seen;
  vtkNew<vtkCallbackCommand> observer;
  // The callback takes a plain function, so the lambda can capture nothing and gets its targets
  // through this record. The record has to live as long as clicks are made.
  struct Seen { std::vector<int>* reported; std::vector<std::vector<vtkIdType>>* seen; vtkPlot* plot; } record{&reported, &seen, plot};
  observer->SetClientData(&record);
  observer->SetCallback([](vtkObject*, unsigned long, void* client, void* call) {
    auto* r = static_cast<Seen*>(client);
    // Index is the clicked point's row in the table. An event without data would show up as −1 in
    // the list.
    r->reported->push_back(call ? static_cast<vtkChartPlotData*>(call)->Index : -1);
    r->seen->push_back(ownChartSelection(r->plot));
  });
  view.chart->AddObserver(vtkCommand::SelectionChangedEvent, observer);

  const auto beside = [&](double x, double y) {
    auto pixel = view.pixelOf(x, y);
    return std::make_pair(pixel.first + 2, pixel.second - 1);  // within the 5-pixel tolerance
  };
  view.click(beside(1, 1));
  EXPECT_EQ(ownChartSelection(plot), std::vector<vtkIdType>({1}));
  {
    // The click itself carries VTK's Ctrl flag as 0, so the point is added on Qt's modifiers
    // alone. The block ends the key press before the next plain click.
    OwnChartControlKey control;
    view.click(beside(3, 3));
  }
  EXPECT_EQ(ownChartSelection(plot), std::vector<vtkIdType>({1, 3}));
  view.click(beside(2, 2));
  EXPECT_EQ(ownChartSelection(plot), std::vector<vtkIdType>({2}));
  EXPECT_EQ(reported, std::vector<int>({1, 3, 2}));
  // The observers read the selection the click made.
  EXPECT_EQ(seen.back(), std::vector<vtkIdType>({2}));
  {
    OwnChartControlKey control;
    // No point is near (0.5, 3.5). With Ctrl a miss keeps the selection; the same click without it
    // clears the selection.
    view.click(view.pixelOf(0.5, 3.5));
  }
  EXPECT_EQ(ownChartSelection(plot), std::vector<vtkIdType>({2}));
  view.click(view.pixelOf(0.5, 3.5));
  EXPECT_THAT(ownChartSelection(plot), testing::IsEmpty());
  // Neither miss raised an event, not even the one that cleared the selection.
  EXPECT_EQ(reported.size(), 3U);
}

// A drag around points 0 and 1 in the given selection mode, with the given keys held. The
// selections are compared as lists, so the ids in after have to be in ascending order.
struct OwnChartBoxCase {
  const char* name;
  int mode;
  Qt::KeyboardModifiers keys;
  std::vector<vtkIdType> before;
  std::vector<vtkIdType> after;
};

class VtkOwnChartXYBoxSelection : public testing::TestWithParam<OwnChartBoxCase> {};

TEST_P(VtkOwnChartXYBoxSelection, CombinesTheBoxWithTheOldSelection) {
  OWN_CHART_NEEDS_DISPLAY();
  const auto& c = GetParam();
  OwnChartView view;
  vtkPlot* plot = view.add(vtkChart::POINTS, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  view.chart->SetSelectionMode(c.mode);
  view.render();
  int events = 0;
  vtkNew<vtkCallbackCommand> observer;
  observer->SetClientData(&events);
  observer->SetCallback([](vtkObject*, unsigned long, void* client, void*) { ++*static_cast<int*>(client); });
  view.chart->AddObserver(vtkCommand::SelectionChangedEvent, observer);
  // Set when the observer is already attached, so an event raised by this call would spoil the
  // count below.
  ownChartSetSelection(plot, c.before);
  // A box around points 0 and 1, dragged from its upper right.
  const auto from = view.pixelOf(1.5, 1.5);
  // Slightly beyond the origin, so that point 0 lies inside the box and not on its edge.
  const auto to = view.pixelOf(-0.1, -0.1);
  if (c.keys != Qt::NoModifier) {
    OwnChartControlKey control(c.keys);
    // VTK's Ctrl flag is 1 for Ctrl with Alt too, yet that case has to replace the selection: Qt's
    // modifiers decide, and they have to be Ctrl alone.
    view.drag(from, to, true, 1);
  } else {
    view.drag(from, to);
  }
  EXPECT_EQ(ownChartSelection(plot), c.after);
  // One event for the whole box, not one for each point.
  EXPECT_EQ(events, 1);
}

// Box {0, 1}: new alone, union, union, old minus new, symmetric difference.
constexpr Qt::KeyboardModifiers ownChartNoKeys = Qt::NoModifier;
constexpr Qt::KeyboardModifiers ownChartCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers ownChartCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
// For example, subtracting {0, 1} from {0, 3} leaves {3}, and toggling it gives {1, 3}, because 0
// is in both and drops out. Ctrl takes precedence over the mode: in subtraction mode it still
// gives the union {0, 1, 3}.
INSTANTIATE_TEST_SUITE_P(
    VtkOwnChartXY, VtkOwnChartXYBoxSelection,
    testing::Values(OwnChartBoxCase{"replaces", vtkContextScene::SELECTION_DEFAULT, ownChartNoKeys, {3}, {0, 1}},
                    OwnChartBoxCase{"ctrlAdds", vtkContextScene::SELECTION_DEFAULT, ownChartCtrl, {3}, {0, 1, 3}},
                    OwnChartBoxCase{"ctrlWithAltReplaces", vtkContextScene::SELECTION_DEFAULT, ownChartCtrlAlt, {3}, {0, 1}},
                    OwnChartBoxCase{"additionMode", vtkContextScene::SELECTION_ADDITION, ownChartNoKeys, {3}, {0, 1, 3}},
                    OwnChartBoxCase{"subtractionMode", vtkContextScene::SELECTION_SUBTRACTION, ownChartNoKeys, {0, 3}, {3}},
                    OwnChartBoxCase{"ctrlAddsEvenInSubtractionMode", vtkContextScene::SELECTION_SUBTRACTION, ownChartCtrl, {0, 3}, {0, 1, 3}},
                    OwnChartBoxCase{"toggleMode", vtkContextScene::SELECTION_TOGGLE, ownChartNoKeys, {0, 3}, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VtkOwnChartXY, ZoomBoxSetsTheRangesAndAFlatBoxDoesNothing) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.chart->SetActionToButton(vtkChart::ZOOM, vtkContextMouseEvent::MIDDLE_BUTTON);
  view.add(vtkChart::POINTS, {{0, 0}, {10, 10}});
  view.render();
  const auto x = view.range(vtkAxis::BOTTOM);
  // Straight up at x 2, so the box has no width. Taking it over would leave the x axis with an
  // empty range.
  view.drag(view.pixelOf(2, 3), view.pixelOf(2, 7), false);
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), x);
  // Dragged from the upper right to the lower left, so the ranges come out right only if the
  // corners are put in order first.
  view.drag(view.pixelOf(6, 7), view.pixelOf(2, 3), false);
  EXPECT_NEAR(view.range(vtkAxis::BOTTOM).first, 2, 0.05);
  EXPECT_NEAR(view.range(vtkAxis::BOTTOM).second, 6, 0.05);
  EXPECT_NEAR(view.range(vtkAxis::LEFT).first, 3, 0.05);
  EXPECT_NEAR(view.range(vtkAxis::LEFT).second, 7, 0.05);
}

TEST(VtkOwnChartXY, AxesRangesHoldUntilTheBoundsAreRecalculated) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::LINE, {{0, -2}, {20, 2}});
  view.render();
  view.chart->SetAxesRanges(0, 10, -1, 1);
  view.render();
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), std::make_pair(0.0, 10.0));
  EXPECT_EQ(view.range(vtkAxis::LEFT), std::make_pair(-1.0, 1.0));
  // Beyond the limits (−2 to 22) the range is cut.
  view.chart->SetAxesRanges(-50, 10, -1, 1);
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), std::make_pair(-2.0, 10.0));
  // Drops the ranges set by hand, and the next paint takes those of the data again.
  view.chart->RecalculateBounds();
  view.render();
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), std::make_pair(0.0, 20.0));
}

TEST(VtkOwnChartXY, AxesRangesBeforeAnyPaintKeepTheDataLimits) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  view.add(vtkChart::LINE, {{0, -2}, {20, 2}});
  // Nothing was painted yet, so this call has to work out the limits from the data by itself: −2
  // to 22 for x, and 4 as the smaller of the extents 20 and 4. The first paint must then keep the
  // range set here.
  view.chart->SetAxesRanges(0, 10, -1, 1);
  EXPECT_DOUBLE_EQ(view.chart->GetAxis(vtkAxis::BOTTOM)->GetMinimumLimit(), -2.0);
  EXPECT_DOUBLE_EQ(view.chart->GetSmallestDataExtent(), 4.0);
  view.render();
  EXPECT_EQ(view.range(vtkAxis::BOTTOM), std::make_pair(0.0, 10.0));
}

TEST(VtkOwnChartXY, PaintsNothingWithoutVisiblePlotsUnlessAskedTo) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  vtkPlot* plot = view.add(vtkChart::LINE, {{0, 0}, {10, 10}});
  plot->SetVisible(false);
  // Axes shown whether or not plots are: only the empty chart's own decision hides them.
  view.chart->AutoAxesOff();
  view.render();
  EXPECT_EQ(view.nonWhitePixels(), 0);
  // The plot stays hidden, so the pixels found next come from the chart's own parts, such as its
  // axes.
  view.chart->SetRenderEmpty(true);
  view.render();
  EXPECT_GT(view.nonWhitePixels(), 0);
}

TEST(VtkOwnChartXY, DrawsTwoPlotsAndAnEllipse) {
  OWN_CHART_NEEDS_DISPLAY();
  OwnChartView view;
  vtkPlot* points = view.add(vtkChart::POINTS, {{-1, -0.5f}, {0, 0}, {1, 0.5f}, {2, 1}, {-2, -1}});
  points->SetColor(0, 0, 255, 255);
  vtkPlot* line = view.add(vtkChart::LINE, {{-3, 1.5f}, {3, -1.5f}});
  line->SetColor(0, 160, 0, 255);
  // Closed as the ellipse plot closes it: the first point once more at the end.
  Ellipse ellipse(0, 0, 2.5f, 1, 0, QColor(255, 0, 0));
  auto outline = ellipse.outlinePoints(64);
  outline.push_back(outline.front());
  vtkPlot* ring = view.add(vtkChart::LINE, outline);
  ring->SetColor(ellipse.color().red(), ellipse.color().green(), ellipse.color().blue(), 255);
  // Wide enough that a pixel rounded from a point on the outline still falls on the ring.
  ring->SetWidth(4);
  view.render();

  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(view.view->GetRenderWindow());
  // Reads the back buffer, as the pixel checks below do with their front flag of 0.
  grab->ReadFrontBufferOff();
  vtkNew<vtkPNGWriter> writer;
  // The macro is a string literal that joins with the file name. The picture is there to be looked
  // at; the checks below read the window itself.
  writer->SetFileName(TAVRI_VIEW_TEST_OUTPUT "/OwnChartXYWithEllipse.png");
  writer->SetInputConnection(grab->GetOutputPort());
  writer->Write();

  const auto colour = [&](std::pair<int, int> at) {
    vtkNew<vtkUnsignedCharArray> pixel;
    // Both corners are the same pixel, so the array holds a single RGB triple.
    view.view->GetRenderWindow()->GetPixelData(at.first, at.second, at.first, at.second, 0, pixel);
    return std::vector<int>{pixel->GetValue(0), pixel->GetValue(1), pixel->GetValue(2)};
  };
  // The ellipse's ends of its semi-axes are red; its inside away from the lines is background.
  for (const auto& end : {std::make_pair(2.5, 0.0), std::make_pair(-2.5, 0.0), std::make_pair(0.0, -1.0)}) {
    const auto c = colour(view.pixelOf(end.first, end.second));
    EXPECT_GT(c[0], 200) << end.first << ", " << end.second;
    EXPECT_LT(c[1], 80) << end.first << ", " << end.second;
    EXPECT_LT(c[2], 80) << end.first << ", " << end.second;
  }
  // Background or a light grid line.
  const auto inside = colour(view.pixelOf(-1.25, 0.3));
  // At x −1.25 the green line is at y 0.625 and the ring at about ±0.87, so y 0.3 is clear of
  // both.
  EXPECT_THAT(inside, testing::Each(testing::Gt(200)));
  // At x 2 the ring is at y ±0.6 and the green line at −1, so only the blue marker can colour this
  // pixel.
  const auto marker = colour(view.pixelOf(2, 1));
  EXPECT_LT(marker[0], 100);
  EXPECT_GT(marker[2], 150);
}

}  // namespace
