#include "src/ViewManager/Views/StackView.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/MzImageModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/VtkExtensions/vtkDirectBlendRenderer.h"
#include "tests/src/ViewManager/Views/StackViewOnScreenTesting.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/support/gui/PaintedArea.h"
#include "tests/support/gui/ScreenReadBack.h"

namespace {

// The stack view's own frame on the X platform, RGB with rows from the bottom: rows up to
// `rows` (all when 0), as the render window holds them after a render.
std::vector<unsigned char> stackViewOnScreenRows(vtkRenderWindow* window, int rows = 0) {
  window->Render();
  const int* size = window->GetSize();
  const int top = rows > 0 ? std::min(size[1], rows) - 1 : size[1] - 1;
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(0, 0, size[0] - 1, top, 0, pixels);
  const auto* data = pixels->GetPointer(0);
  return {data, data + pixels->GetNumberOfValues()};
}

class StackViewOnScreenFrame : public StackViewTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the screen is read on the X platform only";
    StackViewTest::SetUp();
  }

  // The wheel turned by the given notches over the middle of the view.
  void turnWheel(int notches) {
    QWidget* area = view_.renderWidget();
    const QPoint middle(area->width() / 2, area->height() / 2);
    QWheelEvent wheel(middle, area->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    QApplication::processEvents();
  }
};

// The bar with its labels and title below the image after wheel turns and a resize, byte for
// byte what a view made afresh at that size and camera shows; each zoom drew a bar of its own.
TEST_F(StackViewOnScreenFrame, AfterZoomsAndAResizeItShowsWhatAFreshViewShows) {
  openProject();
  auto& ion = addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  constexpr int barRows = 64;  // the bar 32 pixels up, its title above it
  const auto first = stackViewOnScreenRows(view_.screenWindow(), barRows);
  turnWheel(1);
  const auto zoomed = stackViewOnScreenRows(view_.screenWindow(), barRows);
  EXPECT_GT(stackViewDifferentBytes(first, zoomed), 0);
  turnWheel(-3);
  const auto away = stackViewOnScreenRows(view_.screenWindow(), barRows);
  EXPECT_GT(stackViewDifferentBytes(zoomed, away), 0);
  view_.resize(480, 340);
  QApplication::processEvents();

  GameRecordingStackView fresh;
  fresh.resize(480, 340);
  fresh.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
  StackView::Items freshItems;
  freshItems.push_back(std::make_unique<MzViewItem>(&ion, &model_, false));
  freshItems.back()->setVisible(true);
  fresh.setItems(freshItems);
  // A new item shows the image its model loads next.
  ion.setMzRange({MzImageModel::Interval(98, 101)});
  QApplication::processEvents();
  vtkCamera* camera = view_.renderer()->GetActiveCamera();
  fresh.renderer()->GetActiveCamera()->DeepCopy(camera);
  const int* size = view_.screenWindow()->GetSize();
  const int* freshSize = fresh.screenWindow()->GetSize();
  ASSERT_EQ(size[0], freshSize[0]);
  ASSERT_EQ(size[1], freshSize[1]);
  const auto resized = stackViewOnScreenRows(view_.screenWindow(), barRows);
  const auto freshRows = stackViewOnScreenRows(fresh.screenWindow(), barRows);
  EXPECT_EQ(stackViewDifferentBytes(resized, freshRows), 0);
  // Grey quarters of the bar show 32 pixels up.
  int greys = 0;
  for (int x = 0; x < size[0]; ++x) {
    const unsigned char* p = &resized[3 * (std::size_t(36) * size[0] + x)];
    greys += (p[0] == 50 || p[0] == 200) && p[0] == p[1] && p[1] == p[2];
  }
  EXPECT_GT(greys, size[0] / 8);
}

// Counts the colour masks set through Qt's GL functions of one context while it lives (a
// colour-masked clear sets two: its mask, then the one before).
class StackViewQtColourMasks {
public:
  explicit StackViewQtColourMasks(QOpenGLContext* context) : functions_(Peek::of(context->functions())) {
    counted_ = 0;
    original_ = functions_->f.ColorMask;
    functions_->f.ColorMask = &count;
  }
  ~StackViewQtColourMasks() { functions_->f.ColorMask = original_; }
  StackViewQtColourMasks(const StackViewQtColourMasks&) = delete;
  StackViewQtColourMasks& operator=(const StackViewQtColourMasks&) = delete;

  int masks() const { return counted_; }

private:
  // The table of a context's functions is the protected member of every QOpenGLFunctions.
  struct Peek : QOpenGLFunctions {
    static QOpenGLFunctionsPrivate* of(QOpenGLFunctions* functions) { return static_cast<Peek*>(functions)->d_ptr; }
  };
  using Mask = void (*)(GLboolean, GLboolean, GLboolean, GLboolean);
  static void count(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    ++counted_;
    original_(red, green, blue, alpha);
  }
  inline static int counted_ = 0;
  inline static Mask original_ = nullptr;
  QOpenGLFunctionsPrivate* functions_;
};

// VTK's shown frame, its top row first as the screen is read.
QImage stackViewShownFrame(vtkRenderWindow* window) {
  const int* size = window->GetSize();
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 1, pixels);
  QImage drawn(size[0], size[1], QImage::Format_RGB32);
  for (int y = 0; y < size[1]; ++y) {
    for (int x = 0; x < size[0]; ++x) {
      const unsigned char* p = pixels->GetPointer(3 * ((std::size_t(size[1] - 1 - y) * size[0]) + x));
      drawn.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  }
  return drawn;
}

// A zoom with the wheel reaches the screen as VTK drew its frame, through VTK's copy into the
// widget's framebuffer alone: the widget's paint draws nothing after the copy (a colour-masked
// clear there was one more pass of Mesa's rasterising threads, and made the window's compose
// finish its scene early).
TEST_F(StackViewOnScreenFrame, AZoomReachesTheScreenThroughVtksCopyAlone) {
  openProject();
  addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  QVTKOpenGLNativeWidget* area = view_.renderWidget();
  ASSERT_NE(area->context(), nullptr);
  const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
  const StackViewQtColourMasks masks(area->context());
  turnWheel(1);
  const QImage drawn = stackViewShownFrame(view_.screenWindow());
  ASSERT_EQ(drawn.size(), onScreen.size());
  EXPECT_TRUE(tavri::test::screenReached([&] {
    view_.raise();
    return tavri::test::screenPixels(onScreen) == drawn;
  })) << "the screen shows VTK's frame";
  EXPECT_EQ(masks.masks(), 0) << "the widget's paint drew into its framebuffer after VTK's copy";
}

// A region's hidden filling over the ion image leaves the image the frame's one translucent
// layer; shown, hidden and shown again, each frame shows what a view drawing it for the first
// time shows.
TEST_F(StackViewOnScreenFrame, ARegionFillingShownHiddenAndShownAgainIsDrawnEachTime) {
  openProject();
  addIonImage().getTransparencyModel()->setTransparency(30);
  auto& region = addRegionItem(-5, -5, 15, 15, "#ff00ff");
  view_.setItems(items_);
  QApplication::processEvents();
  auto* renderer = vtkDirectBlendRenderer::SafeDownCast(view_.renderer());
  ASSERT_NE(renderer, nullptr);
  const auto hidden = stackViewOnScreenRows(view_.screenWindow());
  EXPECT_TRUE(renderer->lastFrameBlendedDirectly());
  region.setInnerVisible(true);
  QApplication::processEvents();
  const auto filled = stackViewOnScreenRows(view_.screenWindow());
  EXPECT_FALSE(renderer->lastFrameBlendedDirectly());
  EXPECT_GT(stackViewDifferentBytes(hidden, filled), 0);
  region.setInnerVisible(false);
  QApplication::processEvents();
  EXPECT_EQ(stackViewDifferentBytes(hidden, stackViewOnScreenRows(view_.screenWindow())), 0);
  EXPECT_TRUE(renderer->lastFrameBlendedDirectly());
  region.setInnerVisible(true);
  QApplication::processEvents();
  EXPECT_EQ(stackViewDifferentBytes(filled, stackViewOnScreenRows(view_.screenWindow())), 0);
  EXPECT_FALSE(renderer->lastFrameBlendedDirectly());
}

// A region's hidden filling over the ion image is drawn in the first frame that has it (the
// software rasteriser's variants for its texture come from that draw) and left out of the
// frames after it, which show the pixels of the first and count as many props drawn as a frame
// without the filling at all.
TEST_F(StackViewOnScreenFrame, AHiddenFillingIsDrawnInItsFirstFrameOnly) {
  openProject();
  addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  auto& region = addRegionItem(-5, -5, 15, 15, "#ff00ff");
  view_.setItems(items_);
  auto* renderer = vtkDirectBlendRenderer::SafeDownCast(view_.renderer());
  ASSERT_NE(renderer, nullptr);
  const auto first = stackViewOnScreenRows(view_.screenWindow());
  ASSERT_TRUE(renderer->lastFrameBlendedDirectly());
  const int withFilling = renderer->GetNumberOfPropsRendered();
  const auto later = stackViewOnScreenRows(view_.screenWindow());
  ASSERT_TRUE(renderer->lastFrameBlendedDirectly());
  EXPECT_EQ(renderer->GetNumberOfPropsRendered(), withFilling - 1);
  EXPECT_EQ(stackViewDifferentBytes(first, later), 0);
  const int leftOut = renderer->GetNumberOfPropsRendered();
  ASSERT_EQ(hideFillings(region), 1);
  const auto without = stackViewOnScreenRows(view_.screenWindow());
  EXPECT_EQ(renderer->GetNumberOfPropsRendered(), leftOut);
  EXPECT_EQ(stackViewDifferentBytes(later, without), 0);
}

struct StackRepaintCase {
  const char* name;
  const char* button;  // the tool button's text
  bool zoomedFirst;    // the wheel turned before the click
};

class StackViewOnScreenRepaint : public StackViewOnScreenFrame, public testing::WithParamInterface<StackRepaintCase> {};

// A tool button that changes the frame repaints itself and the frame in one go: the view paints
// around the frame, never below it (the screen shows the render widget's own picture there), and
// the screen shows the new frame.
TEST_P(StackViewOnScreenRepaint, AToolButtonThatChangesTheFramePaintsNothingBelowTheFrame) {
  openProject();
  addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  QVTKOpenGLNativeWidget* area = view_.renderWidget();
  const QRect frameArea(area->mapTo(&view_, QPoint(0, 0)), area->size());
  const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
  if (GetParam().zoomedFirst) turnWheel(2);
  const QImage before = stackViewShownFrame(view_.screenWindow());
  QWidget* button = nullptr;
  for (QAction* action : view_.toolbar()->actions())
    if (action->text() == QLatin1String(GetParam().button)) button = view_.toolbar()->widgetForAction(action);
  ASSERT_NE(button, nullptr);
  const tavri::test::PaintedArea painted(&view_);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(tavri::test::screenReached([&] {
    view_.raise();
    const QImage shown = tavri::test::screenPixels(onScreen);
    return shown != before && shown == stackViewShownFrame(view_.screenWindow());
  })) << "the screen shows the new frame";
  EXPECT_TRUE(painted.area().intersects(QRect(button->mapTo(&view_, QPoint(0, 0)), button->size())))
      << "the button was painted";
  EXPECT_FALSE(painted.area().intersects(frameArea)) << "the view painted below the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StackViewOnScreenRepaint,
    testing::Values(StackRepaintCase{"Scale", "Toggle Scale", false}, StackRepaintCase{"ResetZoom", "Reset zoom", true}),
    [](const testing::TestParamInfo<StackRepaintCase>& info) { return std::string(info.param.name); });

}  // namespace
