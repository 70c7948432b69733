/*
 * Checks what the base of the VTK views does for its subclasses: saving and restoring the camera
 * as text, capturing into an image, scheduling renders, auto-rotation and the clean-up around a
 * recording. A small subclass logs the capture hook, so tests can see a capture begin and end.
 * Renders are counted by observing the window's StartEvent, from the moment the observer is added.
 * The scheduling tests turn the event loop by hand, and there the order of requests, repaints and
 * loop turns is the very thing under test.
 */
#include "src/ViewManager/Views/AbstractVtkView.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkTextActor.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tests/src/ViewManager/Views/AnimationRecordingUser.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/Probe.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The base with its hooks recorded.
class RecordingVtkView : public tavri::test::Probe<AbstractVtkView> {
public:
  void resetCamera() override { renderer_->ResetCamera(); }
  // Every call is kept, so comparing with (true, false) demands exactly one start and one end, in
  // that order.
  void prepareCapture(bool capturing) override { captures.push_back(capturing); }

  std::vector<bool> captures;
};

class AbstractVtkViewTest : public testing::Test {
protected:
  void SetUp() override {
    view_.resize(320, 240);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    // Two strongly different colours let a test tell the top of a picture from its bottom.
    view_.setBackgroundColors(QColor(255, 0, 0), QColor(0, 0, 255));
  }

  vtkCamera* camera() { return view_.renderer()->GetActiveCamera(); }

  // Sets all that the saved camera text holds: three numbers each for position, focal point and
  // view-up and two for the clipping range, eleven in all.
  void placeCamera() {
    camera()->SetPosition(1, 2, 3);
    camera()->SetFocalPoint(0, 0, 0);
    camera()->SetViewUp(0, 1, 0);
    camera()->SetClippingRange(0.5, 100);
  }

  // Counts the renders that start inside one onUpdateView() call. The observer writes to a local
  // through a raw pointer, so it has to be removed before the function returns.
  int countRenders() {
    int renders = 0;
    vtkNew<vtkCallbackCommand> counter;
    counter->SetClientData(&renders);
    // VTK takes a plain function pointer here, which a lambda with captures can't become; the
    // counter therefore travels as client data.
    counter->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    const unsigned long tag = view_.screenWindow()->AddObserver(vtkCommand::StartEvent, counter);
    view_.onUpdateView();
    view_.screenWindow()->RemoveObserver(tag);
    return renders;
  }

  RecordingVtkView view_;
};

// Expects unsigned char scalars with at least three components. Row 0 is the bottom one, as in any
// VTK image.
std::array<int, 3> pixelOf(vtkImageData* image, int x, int y) {
  auto* pixel = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
  return {pixel[0], pixel[1], pixel[2]};
}

// Allows each channel to be off by up to 8, since the outermost rows of a gradient need not hold
// its end colours exactly.
MATCHER_P(ColourNear, expected, "") {
  for (int i = 0; i < 3; ++i)
    if (std::abs(arg[i] - expected[i]) > 8) return false;
  return true;
}

TEST_F(AbstractVtkViewTest, SavesTheCameraAsElevenShortNumbers) {
  placeCamera();
  tavri::ms::MetaInformation info;
  view_.saveCamera(info);
  EXPECT_EQ(info.getValue("CameraSettings"), "1;2;3;0;0;0;0;1;0;0.5;100");
  // The scale is written for a parallel projection; this camera is in perspective, VTK's default.
  EXPECT_FALSE(info.hasValue("ParallelScaleValue"));
}

TEST_F(AbstractVtkViewTest, ParallelScaleRoundTripsExactly) {
  camera()->ParallelProjectionOn();
  // The sum is 0.30000000000000004. Written with 16 digits it would come back as 0.3, and the
  // exact comparison below would fail.
  const double scale = 0.1 + 0.2;  // not 0.3: needs all 17 digits
  camera()->SetParallelScale(scale);
  tavri::ms::MetaInformation info;
  view_.saveCamera(info);
  // Moves the scale away first, so that a restore without effect can't pass.
  camera()->SetParallelScale(7);
  view_.restoreViewState(info);
  EXPECT_EQ(camera()->GetParallelScale(), scale);
}

// The numbers differ from group to group, so a mix-up of position, focal point or range shows. The
// range must come back exactly, which also means that the restore may not recompute it from the
// scene.
TEST_F(AbstractVtkViewTest, RestoresPositionFocalPointViewUpAndClippingRange) {
  tavri::ms::MetaInformation info;
  info.setValue("CameraSettings", "10;20;30;1.5;2.5;3.5;0;0;1;2;300");
  view_.restoreViewState(info);
  double position[3], focal[3], up[3], range[2];
  camera()->GetPosition(position);
  camera()->GetFocalPoint(focal);
  camera()->GetViewUp(up);
  camera()->GetClippingRange(range);
  EXPECT_THAT(position, ElementsAre(10, 20, 30));
  EXPECT_THAT(focal, ElementsAre(1.5, 2.5, 3.5));
  EXPECT_THAT(up, ElementsAre(0, 0, 1));
  EXPECT_THAT(range, ElementsAre(2, 300));
}

// Covers too few numbers and one too many, twelve; a surplus is not cut off but makes the whole
// text void.
TEST_F(AbstractVtkViewTest, CameraTextsWithoutElevenNumbersLeaveTheCameraAlone) {
  for (const char* text : {"", "1;2;3", "1;2;3;0;0;0;0;1;0;0.5;100;7"}) {
    placeCamera();
    tavri::ms::MetaInformation info;
    // The empty case leaves the key out altogether and so stands for metadata saved without a
    // camera.
    if (*text) info.setValue("CameraSettings", text);
    view_.restoreViewState(info);
    double position[3];
    camera()->GetPosition(position);
    EXPECT_THAT(position, ElementsAre(1, 2, 3)) << '"' << text << '"';
  }
}

// The text has to be a number as a whole: "1,5" must not be read as 1 up to the comma. Unlike a
// camera text of the wrong length, which is passed over, this throws.
TEST_F(AbstractVtkViewTest, AParallelScaleThatIsNoNumberFailsTheRestore) {
  tavri::ms::MetaInformation info;
  info.setValue("ParallelScaleValue", "1,5");
  EXPECT_THAT([&] { view_.restoreViewState(info); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("Not a number: \"1,5\"")));
}

TEST_F(AbstractVtkViewTest, RendersIntoAnImageOfTheAskedSizeAndKeepsItsRenderer) {
  // Larger than the 320 x 240 view, so the result can't be a mere copy of the window.
  const auto image = view_.renderToImage(800, 600);
  int dims[3];
  image->GetDimensions(dims);
  EXPECT_THAT(dims, ElementsAre(800, 600, 1));
  EXPECT_EQ(image->GetNumberOfScalarComponents(), 3);
  // The gradient: the upper colour at the bottom row, the lower one at the top.
  EXPECT_THAT(pixelOf(image, 400, 0), ColourNear(std::array<int, 3>{255, 0, 0}));
  EXPECT_THAT(pixelOf(image, 400, 599), ColourNear(std::array<int, 3>{0, 0, 255}));
  EXPECT_THAT(view_.captures, ElementsAre(true, false));

  EXPECT_TRUE(view_.screenWindow()->GetRenderers()->IsItemPresent(view_.renderer()));
  const QImage screen = view_.renderWidget()->grabFramebuffer();
  ASSERT_FALSE(screen.isNull());
  // QImage counts rows from the top, so the last row here matches row 0 of the VTK image: the
  // screen still shows the gradient the same way up after the capture.
  const QColor bottom = screen.pixelColor(screen.width() / 2, screen.height() - 1);
  EXPECT_GT(bottom.red(), 240);
  EXPECT_LT(bottom.blue(), 16);

  tavri::test::keepPicture(image, "AbstractVtkView-capture.png");
}

// Even an error text from VTK is logged as a warning.
TEST_F(AbstractVtkViewTest, VtkMessagesReachTheVtkChannelAtWarning) {
  tavri::test::LogCapture log;
  vtkOutputWindow::GetInstance()->DisplayErrorText("Something broke in VTK");
  EXPECT_THAT(log.lines(), testing::Contains(HasSubstr("[VTK] [warning]: Something broke in VTK")));
}

TEST_F(AbstractVtkViewTest, ABulkChangeHoldsRepaintsBack) {
  // The control: without a bulk change the same call renders once, which gives the zero below its
  // meaning.
  EXPECT_EQ(countRenders(), 1);
  view_.beginBulkChange();
  EXPECT_EQ(countRenders(), 0);
}

// Renders of the view's window from now on, and how many had come when a watched widget painted.
class AbstractVtkViewTestRenders : public QObject {
public:
  // Counting starts at zero here, whatever was rendered before. The window is not owned and gets a
  // pointer into this object, so the object must go before the window does; the destructor takes
  // the observer off. Without a widget to watch, only renders are counted.
  AbstractVtkViewTestRenders(vtkRenderWindow* window, QWidget* painted) : window_(window) {
    counter_->SetClientData(&renders_);
    counter_->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    tag_ = window_->AddObserver(vtkCommand::StartEvent, counter_);
    if (painted) painted->installEventFilter(this);
  }
  ~AbstractVtkViewTestRenders() override { window_->RemoveObserver(tag_); }
  // A filter sees the event before the widget does, so the stored number is the count of renders
  // before that paint. Returning false lets the widget paint as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rendersAtPaint.push_back(renders_);
    return false;
  }
  int renders() const { return renders_; }
  std::vector<int> rendersAtPaint;

private:
  vtkRenderWindow* window_;
  vtkNew<vtkCallbackCommand> counter_;
  unsigned long tag_ = 0;
  int renders_ = 0;
};

TEST_F(AbstractVtkViewTest, APendingFrameRendersOnceAtTheNextTurnWhenItsWindowDoesNotRepaint) {
  // Works off what showing the window has left in the queue, so that no late frame of the setup is
  // counted.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  AbstractVtkViewTestRenders frames(view_.screenWindow(), nullptr);
  // Two requests in one turn must merge into one frame, and neither may render during the call
  // itself.
  view_.requestRender();
  view_.requestRender();
  EXPECT_EQ(frames.renders(), 0);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(frames.renders(), 1);
}

TEST_F(AbstractVtkViewTest, APendingFrameRendersBeforeTheRepaintOfTheWindowItWasMovedTo) {
  QWidget host;
  QLabel* label = new QLabel("before", &host);
  host.resize(400, 300);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  view_.requestRender();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // The view goes into another window, as a docked view does, and a frame is asked for there
  // while another widget of that window changes.
  view_.setParent(&host);
  view_.setGeometry(0, 40, 320, 240);
  view_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // Counting begins after the move has settled, so frames caused by the new parent stay out.
  AbstractVtkViewTestRenders frames(view_.screenWindow(), label);
  // Asks for the host's repaint before the frame is requested, the order in which a stale frame
  // could be shown.
  label->setText("after");
  // A quick background read runs the queued calls of its reports and nothing else: the
  // window's repaint, asked for before, stays ahead of anything queued after.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  view_.requestRender();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(frames.renders(), 1);
  // One entry means that the label painted once; its value 1 means that the frame was done by
  // then. A 0 would be a repaint ahead of the render.
  EXPECT_THAT(frames.rendersAtPaint, ElementsAre(1)) << "rendered before the window repainted";
  view_.hide();
  // A QWidget deletes its children, but the view is a member of the fixture, so it has to leave
  // the host before the host is destroyed.
  view_.setParent(nullptr);
}

TEST_F(AbstractVtkViewTest, TheEndOfARenderShowsTheFrameRateAndEndsDepthPeeling) {
  EXPECT_FALSE(view_.renderedOnce());
  view_.renderer()->UseDepthPeelingOn();
  // The reset is deferred: peeling stays on for the frame still to come and is switched off by
  // onRenderEnd().
  view_.requestDepthPeelingReset();
  view_.screenWindow()->Render();
  view_.onRenderEnd(nullptr);
  EXPECT_TRUE(view_.renderedOnce());
  EXPECT_FALSE(view_.renderer()->GetUseDepthPeeling());
  // The rate itself depends on the machine, so just the start of the text is fixed.
  EXPECT_THAT(std::string(view_.frameRateText()->GetInput()), testing::StartsWith("FPS: "));
}

struct AutoRotateCase {
  const char* name;
  bool rotationEnabled;
  // A value of -1 stands for the centre, as the real width is known only once the window exists.
  int x;                  // pointer position, the window's centre being x = width / 2
  // At the left edge x is 0, so the width cancels out: (w / 2) / w * 10 = 5 degrees for any
  // window.
  double azimuthDegrees;  // ((w / 2) - x) / w * 10
  double rollDegrees;
};

class AbstractVtkViewAutoRotate : public AbstractVtkViewTest, public testing::WithParamInterface<AutoRotateCase> {};

TEST_P(AbstractVtkViewAutoRotate, TurnsByThePointersDistanceFromTheCentre) {
  const auto& c = GetParam();
  view_.setRotationEnabled(c.rotationEnabled);
  placeCamera();
  // On the z axis the azimuth starts at 0, so the angle read after the tick is the turn itself.
  camera()->SetPosition(0, 0, 10);
  const int* size = view_.screenWindow()->GetSize();
  const int width = size[0], height = size[1];
  // Sets the pointer position without firing an event, so the tick is what moves the camera.
  view_.interactor()->SetEventInformation(c.x == -1 ? width / 2 : c.x, height / 2);
  const double rollBefore = camera()->GetRoll();
  view_.onAnimationTimerTick();
  double position[3];
  camera()->GetPosition(position);
  // Azimuth turns the position around the view-up (y) through the focal point.
  const double azimuth = vtkMath::DegreesFromRadians(std::atan2(position[0], position[2]));
  EXPECT_NEAR(azimuth, c.azimuthDegrees, 1e-9);
  EXPECT_NEAR(camera()->GetRoll() - rollBefore, c.rollDegrees, 1e-9);
}

// The last two rows share the pointer position and differ in the rotation switch, which decides
// whether the 5 degrees go into azimuth or roll.
INSTANTIATE_TEST_SUITE_P(
    Pointer, AbstractVtkViewAutoRotate,
    testing::Values(AutoRotateCase{"centreStandsStill", true, -1, 0, 0},
                    AutoRotateCase{"leftEdgeTurnsFiveDegrees", true, 0, 5, 0},
                    AutoRotateCase{"leftEdgeRollsWithoutRotation", false, 0, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbstractVtkViewTest, RecordingStopsAutoRotationAndKeepsTheFrameRateTextsVisibility) {
  view_.autoRotateAction()->setChecked(true);
  ASSERT_TRUE(view_.timerRunning());
  // Shown before the recording, so finding it visible afterwards means that it was kept or brought
  // back.
  view_.frameRateText()->SetVisibility(true);
  // The user cancels the recording dialog.
  tavri::test::AnimationRecordingUser::Choice choice;
  choice.cancelOptions = true;
  tavri::test::AnimationRecordingUser user(choice);
  view_.onRecordAnimation();
  EXPECT_TRUE(user.sawOptions);
  EXPECT_FALSE(view_.autoRotateAction()->isChecked());
  EXPECT_FALSE(view_.timerRunning());
  EXPECT_TRUE(view_.frameRateText()->GetVisibility());
  // A recording cancelled in its first dialog still has to close what it opened: one start, one
  // end.
  EXPECT_THAT(view_.captures, ElementsAre(true, false));
  // Depth peeling stays on for the recording's frames and goes off after the next render.
  EXPECT_TRUE(view_.renderer()->GetUseDepthPeeling());
  view_.onRenderEnd(nullptr);
  EXPECT_FALSE(view_.renderer()->GetUseDepthPeeling());
}

}  // namespace
