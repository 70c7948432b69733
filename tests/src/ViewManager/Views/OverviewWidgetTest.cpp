/*
 * Exercises a small 200 × 200 map that shows images, outlines the visible area in red and reports
 * the world position the user chooses. Input goes straight to the VTK interactor as events, and
 * the positions that come back through clickedWorldPosition are collected in the fixture for the
 * tests to compare. Pictures are taken by moving the map's renderers into an off-screen window and
 * back, so checks on pixels and on camera state work on the same renderers. Display coordinates
 * follow VTK throughout, with y counted from the bottom.
 */
#include "src/ViewManager/Views/OverviewWidget.h"

#include <QColor>
#include <QTest>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkPNGWriter.h>
#include <vtkWindowToImageFilter.h>
#include <vtkRenderer.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "src/ViewManager/ViewItems/PropGroup.h"

namespace {

using testing::ElementsAre;

// A 100 × 50 world-unit image in one colour, as an optical image's stack-view group.
PropGroup overviewTestImage(unsigned char r, unsigned char g, unsigned char b) {
  vtkNew<vtkImageData> image;
  // With VTK's default origin 0 and spacing 1 the points run from 0 to 99 and from 0 to 49, which
  // puts the centre at (49.5, 24.5), the value the press test expects.
  image->SetDimensions(100, 50, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  auto* pixel = static_cast<unsigned char*>(image->GetScalarPointer());
  for (int i = 0; i < 100 * 50; ++i, pixel += 3) {
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
  }
  vtkNew<vtkImageActor> actor;
  actor->SetInputData(image);
  PropGroup group;
  // The local vtkNew gives up its reference on return, so the actor lives on only through the
  // reference the group holds.
  group.add(actor.GetPointer());
  return group;
}

// Moves the window's renderers (with their layers) into an off-screen window of the same
// size, renders and moves them back: RGB, rows from the bottom.
vtkSmartPointer<vtkImageData> overviewTestCapture(vtkRenderWindow* window) {
  // Collected first because removing renderers while traversing the collection would disturb the
  // traversal. These are plain pointers: the renderers need an owner besides the window, since
  // RemoveRenderer drops the window's reference before the capture window takes one.
  std::vector<vtkRenderer*> renderers;
  vtkRendererCollection* collection = window->GetRenderers();
  collection->InitTraversal();
  while (vtkRenderer* renderer = collection->GetNextItem()) renderers.push_back(renderer);
  vtkNew<vtkRenderWindow> capture;
  capture->SetOffScreenRendering(1);
  capture->SetMultiSamples(0);
  // Each renderer keeps its own layer number, and one whose layer is not below the window's count
  // is not drawn.
  capture->SetNumberOfLayers(window->GetNumberOfLayers());
  capture->SetSize(window->GetSize());
  for (vtkRenderer* renderer : renderers) {
    // A renderer belongs to one window at a time, and leaving a window releases the graphics
    // resources it had there, so removal has to come before adding.
    window->RemoveRenderer(renderer);
    capture->AddRenderer(renderer);
  }
  capture->Render();
  vtkNew<vtkWindowToImageFilter> filter;
  filter->SetInput(capture);
  filter->Update();
  auto image = vtkSmartPointer<vtkImageData>::New();
  // The filter and the capture window end with this function, so the caller gets pixels of its
  // own.
  image->DeepCopy(filter->GetOutput());
  // Every renderer goes back in the order it was collected, which keeps GetFirstRenderer(), and
  // with it the fixture's renderer() and camera(), pointing at the same one after a capture.
  for (vtkRenderer* renderer : renderers) {
    capture->RemoveRenderer(renderer);
    window->AddRenderer(renderer);
  }
  return image;
}

// Takes x and y from the bottom left, as displayAt() returns them, so no flip is needed between
// the two. The image must hold three unsigned char components per pixel.
QColor overviewTestPixel(vtkImageData* image, int x, int y) {
  const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
  return QColor(rgb[0], rgb[1], rgb[2]);
}

void overviewTestSave(vtkImageData* image, const char* file) {
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputData(image);
  writer->SetFileName(file);
  writer->Write();
}

// Allows each channel to be off by 3 for rounding in the renderer: an expected green of 160
// accepts 157 to 163.
MATCHER_P3(OverviewColourNear, r, g, b, "") {
  return std::abs(arg.red() - r) <= 3 && std::abs(arg.green() - g) <= 3 && std::abs(arg.blue() - b) <= 3;
}

// Takes only nearly pure red: an even blend with white, about (255, 128, 128), fails on green and
// blue, and one with the green test image, about (128, 80, 0), fails on red.
bool overviewTestIsRed(const QColor& c) {
  return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

class OverviewWidgetTest : public testing::Test {
protected:
  void SetUp() override {
    host_.resize(400, 300);
    overview_ = new OverviewWidget(&host_);
    overview_->setVisible(true);
    host_.show();
    // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so the tests use
    // widget_ without checking it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    widget_ = host_.findChild<QVTKOpenGLNativeWidget*>();
    ASSERT_NE(widget_, nullptr);
    QObject::connect(overview_, &OverviewWidget::clickedWorldPosition,
                     [this](double x, double y) { positions_.push_back({x, y}); });
  }

  vtkRenderWindowInteractor* interactor() { return widget_->interactor(); }
  vtkRenderer* renderer() { return widget_->renderWindow()->GetRenderers()->GetFirstRenderer(); }
  vtkCamera* camera() { return renderer()->GetActiveCamera(); }

  // Bypasses Qt and calls the interactor's observers directly, before returning. The position is
  // passed on unflipped. A key's first character doubles as its key code, so "Up" arrives with
  // code 'U' and the full name as key symbol.
  void send(unsigned long event, int x, int y, const char* key = nullptr) {
    interactor()->SetEventInformation(x, y, 0, 0, key ? key[0] : 0, 0, key);
    interactor()->InvokeEvent(event);
  }

  // The world point under display pixel (x, y) of the 200 × 200 map.
  std::pair<double, double> worldAt(int x, int y) {
    // Display depth 0 is on the near clipping plane. The resulting x and y hold for the image's
    // plane too as long as the camera projects in parallel straight along z. Dividing by the
    // fourth component turns the homogeneous result into plain coordinates.
    renderer()->SetDisplayPoint(x, y, 0);
    renderer()->DisplayToWorld();
    const double* world = renderer()->GetWorldPoint();
    return {world[0] / world[3], world[1] / world[3]};
  }

  std::pair<int, int> displayAt(double x, double y) {
    renderer()->SetWorldPoint(x, y, 0, 1);
    renderer()->WorldToDisplay();
    const double* display = renderer()->GetDisplayPoint();
    // Adding 0.5 before the cast rounds to the nearest pixel, 90.6 to 91 and 90.4 to 90; this
    // holds for non-negative positions only.
    return {static_cast<int>(display[0] + 0.5), static_cast<int>(display[1] + 0.5)};
  }

  // What the map shows, drawn by its renderers in a window of the map's size: Qt's offscreen
  // platform gives its GL widgets no textures, and the tests run there.
  vtkSmartPointer<vtkImageData> grab() { return overviewTestCapture(widget_->renderWindow()); }

  QWidget host_;
  OverviewWidget* overview_ = nullptr;  // owned by the host
  QVTKOpenGLNativeWidget* widget_ = nullptr;
  std::vector<std::pair<double, double>> positions_;
};

TEST_F(OverviewWidgetTest, SitsInTheTopLeftCornerAtItsFixedSize) {
  EXPECT_EQ(widget_->size(), QSize(200, 200));
  QWidget* frame = widget_->parentWidget();
  EXPECT_EQ(frame->parentWidget(), &host_);
  // 200 pixels for the map plus two in each direction for the frame around it.
  EXPECT_EQ(frame->geometry(), QRect(0, 0, 202, 202));
  EXPECT_TRUE(overview_->isVisible());
  overview_->setVisible(false);
  EXPECT_FALSE(overview_->isVisible());
}

struct OverviewEvent {
  unsigned long event;
  int x;
  int y;
  const char* key;
};

struct OverviewEventCase {
  // Becomes part of the generated test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::vector<OverviewEvent> events;
  size_t positions;
};

class OverviewWidgetEvents : public OverviewWidgetTest, public testing::WithParamInterface<OverviewEventCase> {};

// Only the left button chooses places, and nothing turns, pans or zooms the map itself.
TEST_P(OverviewWidgetEvents, EmitOnePositionPerPressOrDraggedMove) {
  // Added before the camera is recorded, so that fitting the map to the image does not count as a
  // change.
  overview_->addImage(overviewTestImage(0, 160, 0));
  double position[3], focal[3];
  camera()->GetPosition(position);
  camera()->GetFocalPoint(focal);
  const double scale = camera()->GetParallelScale();

  for (const auto& e : GetParam().events) send(e.event, e.x, e.y, e.key);

  EXPECT_EQ(positions_.size(), GetParam().positions);
  double positionAfter[3], focalAfter[3];
  camera()->GetPosition(positionAfter);
  camera()->GetFocalPoint(focalAfter);
  // Compared exactly, not within a tolerance: even a tiny turn or pan caused by the events fails.
  EXPECT_THAT(positionAfter, ElementsAre(position[0], position[1], position[2]));
  EXPECT_THAT(focalAfter, ElementsAre(focal[0], focal[1], focal[2]));
  EXPECT_EQ(camera()->GetParallelScale(), scale);
}

constexpr unsigned long overviewMove = vtkCommand::MouseMoveEvent;
constexpr unsigned long overviewLeftDown = vtkCommand::LeftButtonPressEvent;
constexpr unsigned long overviewLeftUp = vtkCommand::LeftButtonReleaseEvent;

// In the drag case the press at (60, 60) and the three moves up to (90, 70) give 4 positions; the
// move before the press and the one after the release give none.
INSTANTIATE_TEST_SUITE_P(
    Pointer, OverviewWidgetEvents,
    testing::Values(
        OverviewEventCase{"click", {{overviewLeftDown, 100, 100, nullptr}, {overviewLeftUp, 100, 100, nullptr}}, 1},
        OverviewEventCase{"dragThenMovesAfterRelease",
                          {{overviewMove, 60, 60, nullptr},
                           {overviewLeftDown, 60, 60, nullptr},
                           {overviewMove, 70, 60, nullptr},
                           {overviewMove, 80, 60, nullptr},
                           {overviewMove, 90, 70, nullptr},
                           {overviewLeftUp, 90, 70, nullptr},
                           {overviewMove, 120, 120, nullptr}},
                          4},
        OverviewEventCase{"movesWithoutButton", {{overviewMove, 10, 10, nullptr}, {overviewMove, 150, 150, nullptr}}, 0},
        OverviewEventCase{"rightDrag",
                          {{vtkCommand::RightButtonPressEvent, 100, 100, nullptr},
                           {overviewMove, 100, 180, nullptr},
                           {vtkCommand::RightButtonReleaseEvent, 100, 180, nullptr}},
                          0},
        OverviewEventCase{"middleDrag",
                          {{vtkCommand::MiddleButtonPressEvent, 100, 100, nullptr},
                           {overviewMove, 160, 100, nullptr},
                           {vtkCommand::MiddleButtonReleaseEvent, 160, 100, nullptr}},
                          0},
        OverviewEventCase{"wheel",
                          {{vtkCommand::MouseWheelForwardEvent, 50, 50, nullptr},
                           {vtkCommand::MouseWheelForwardEvent, 50, 50, nullptr},
                           {vtkCommand::MouseWheelBackwardEvent, 150, 50, nullptr}},
                          0},
        // "r" resets the camera and "Up" would turn it in VTK's own style.
        OverviewEventCase{"keys",
                          {{vtkCommand::KeyPressEvent, 20, 20, "r"},
                           {vtkCommand::CharEvent, 20, 20, "r"},
                           {vtkCommand::KeyReleaseEvent, 20, 20, "r"},
                           {vtkCommand::KeyPressEvent, 20, 20, "Up"}},
                          0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverviewWidgetTest, APressNamesTheWorldPointUnderThePointer) {
  overview_->addImage(overviewTestImage(0, 160, 0));
  // The map is fitted to the image: its centre lies under the middle of the widget.
  const auto centre = worldAt(100, 100);
  EXPECT_NEAR(centre.first, 49.5, 1e-6);
  EXPECT_NEAR(centre.second, 24.5, 1e-6);

  const auto expected = worldAt(150, 70);
  send(overviewMove, 150, 70);
  send(overviewLeftDown, 150, 70);
  ASSERT_EQ(positions_.size(), 1U);
  EXPECT_NEAR(positions_[0].first, expected.first, 1e-9);
  EXPECT_NEAR(positions_[0].second, expected.second, 1e-9);
  // Independent of worldAt(): display x 150 is right of the middle and y 70 below it, so a
  // mirrored or flipped axis would show here.
  EXPECT_GT(positions_[0].first, 49.5);
  EXPECT_LT(positions_[0].second, 24.5);
}

TEST_F(OverviewWidgetTest, ShowsTheImageOnWhiteWithTheVisibleAreaInRed) {
  overview_->addImage(overviewTestImage(0, 160, 0));
  // Four corners as x, y pairs in order around the outline: (20, 10), (70, 10), (70, 40), (20,
  // 40). Its centre is (45, 25) and its left side runs along x = 20.
  overview_->setVisibleArea(20, 10, 70, 10, 70, 40, 20, 40);
  const auto image = grab();
  overviewTestSave(image, TAVRI_VIEW_TEST_OUTPUT "/OverviewWidget-map.png");

  EXPECT_THAT(overviewTestPixel(image, 2, 2), OverviewColourNear(255, 255, 255));  // beside the wide image
  const auto [cx, cy] = displayAt(45, 25);
  EXPECT_THAT(overviewTestPixel(image, cx, cy), OverviewColourNear(0, 160, 0));  // inside the outline
  // The outline's left side, two pixels wide.
  const auto [lx, ly] = displayAt(20, 25);
  // Rounding in displayAt() can land on either side of the line, so a red pixel among three
  // neighbours is enough.
  EXPECT_TRUE(overviewTestIsRed(overviewTestPixel(image, lx - 1, ly)) || overviewTestIsRed(overviewTestPixel(image, lx, ly)) ||
              overviewTestIsRed(overviewTestPixel(image, lx + 1, ly)));
  // Outside the outline yet still on the image, whose left edge is 20 world units further on.
  EXPECT_THAT(overviewTestPixel(image, lx - 6, ly), OverviewColourNear(0, 160, 0));
}

TEST_F(OverviewWidgetTest, WithoutImagesOnlyTheBackgroundAndTheOutlineShow) {
  overview_->addImage(overviewTestImage(0, 160, 0));
  overview_->clear();
  EXPECT_EQ(renderer()->GetViewProps()->GetNumberOfItems(), 0);
  overview_->setVisibleArea(-50, -50, 50, -50, 50, 50, -50, 50);
  const auto image = grab();
  int red = 0, other = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QColor c = overviewTestPixel(image, x, y);
      // A blend of red and white such as (255, 128, 128) counts as neither, having full red and
      // equal green and blue. A leftover green image pixel (0, 160, 0) would count as other.
      if (overviewTestIsRed(c))
        ++red;
      else if (c.red() < 250 || c.green() != c.blue())
        ++other;  // neither white nor red nor a blend of both at a line's edge
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_EQ(other, 0);
}

// The stack view keeps drawing the same group in its own window, with its own GL context.
TEST_F(OverviewWidgetTest, DrawsTheGroupBesideAnotherWindowThatShowsItToo) {
  PropGroup group = overviewTestImage(200, 0, 200);
  vtkNew<vtkRenderWindow> stack;
  stack->SetOffScreenRendering(1);
  stack->SetSize(200, 200);
  vtkNew<vtkRenderer> stackRenderer;
  stack->AddRenderer(stackRenderer);
  group.addTo(stackRenderer);
  stackRenderer->ResetCamera();
  overview_->addImage(group);
  // The map must not hold the very prop the stack shows, because a prop's rendering resources are
  // tied to one window's context.
  EXPECT_FALSE(renderer()->GetViewProps()->IsItemPresent(group.props[0]));

  // The second round makes the stack draw again after the map has drawn, which would reveal
  // resources that one window took from the other.
  for (int round = 0; round < 2; ++round) {
    stack->Render();
    vtkNew<vtkWindowToImageFilter> filter;
    filter->SetInput(stack);
    filter->Update();
    EXPECT_THAT(overviewTestPixel(filter->GetOutput(), 100, 100), OverviewColourNear(200, 0, 200)) << round;
    EXPECT_THAT(overviewTestPixel(grab(), 100, 100), OverviewColourNear(200, 0, 200)) << round;
  }
}

}  // namespace
