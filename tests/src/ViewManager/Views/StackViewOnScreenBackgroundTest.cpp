#include "src/ViewManager/Views/StackView.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/src/ViewManager/Views/StackViewOnScreenTesting.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/support/GlewCallCount.h"

// GL buffer uploads through GLEW's entry points, the process's: every context calls through
// them. Declared as GLEW declares them, as its header must come before any other GL header.
extern "C" void (*__glewBufferData)(unsigned int target, std::ptrdiff_t size, const void* data, unsigned int usage);
extern "C" void (*__glewBufferSubData)(unsigned int target, std::ptrdiff_t offset, std::ptrdiff_t size,
                                       const void* data);

namespace {

struct StackBackgroundCase {
  const char* name;
  QColor upper, lower;  // the upper colour is drawn at the bottom, the lower one at the top
};

// The frame the view's own render window holds, on the X platform only (elsewhere it draws no
// images); ctest runs these under "StackViewOnScreen".
class StackViewOnScreenBackground : public StackViewTest, public testing::WithParamInterface<StackBackgroundCase> {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the view's window draws images on the X platform";
    StackViewTest::SetUp();
  }

  // The view's frame as its render window holds it: RGBA, rows from bottom to top.
  std::vector<unsigned char> frame() {
    view_.screenWindow()->Render();
    const int* size = view_.screenWindow()->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    view_.screenWindow()->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    const auto* data = pixels->GetPointer(0);
    return {data, data + pixels->GetNumberOfValues()};
  }

  // The ion image, with the given transparency, over the case's background.
  void showImageOverBackground(int transparency) {
    openProject();
    addIonImage().getTransparencyModel()->setTransparency(transparency);
    view_.setItems(items_);
    view_.setBackgroundColors(GetParam().upper, GetParam().lower);
  }
};

// A half-transparent ion image over the background: the picture of a background of two equal
// colours is, byte for byte and alpha included, the one VTK draws for them as a gradient; two
// colours still run from the lower one at the top to the upper one at the bottom.
TEST_P(StackViewOnScreenBackground, EqualColoursDrawTheGradientsPixels) {
  const auto& c = GetParam();
  showImageOverBackground(50);
  const auto shown = frame();
  view_.renderer()->GradientBackgroundOn();
  const auto gradient = frame();
  ASSERT_EQ(shown.size(), gradient.size());
  int different = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) different += shown[i] != gradient[i];
  EXPECT_EQ(different, 0);

  // The corners away from the image show the background's colours; the spot at world (20, 20)
  // shows the image over it.
  const int* size = view_.screenWindow()->GetSize();
  const auto at = [&](int x, int y) {
    const auto* p = &shown[4 * (std::size_t(y) * size[0] + x)];
    return QColor(p[0], p[1], p[2]);
  };
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 6;
  };
  EXPECT_TRUE(near(at(1, 1), c.upper)) << at(1, 1).name().toStdString();
  EXPECT_TRUE(near(at(1, size[1] - 2), c.lower)) << at(1, size[1] - 2).name().toStdString();
  const QColor middle = at(1, size[1] / 2);
  EXPECT_EQ(near(middle, c.upper), c.upper == c.lower) << middle.name().toStdString();
  const auto spot = displayOf(20, 20);
  EXPECT_FALSE(near(at(spot[0], spot[1]), at(1, spot[1])));
}

// Counts the buffers uploaded while it lives; `intact` tells whether a context set up meanwhile
// (which reloads GLEW's entry points) left the count blind.
class StackViewUploadCount {
public:
  static bool intact() { return Data::intact() && SubData::intact(); }
  int uploads() const { return data_.count() + subData_.count(); }

private:
  using Data = tavri::test::GlewCallCount<&__glewBufferData>;
  using SubData = tavri::test::GlewCallCount<&__glewBufferSubData>;
  Data data_;
  SubData subData_;
};

// The view's gradient, also over two equal colours, against the one VTK's own clear draws (the
// gradient of a textured background without a texture): byte for byte, alpha included, under a
// half-transparent image, after a resize of the window, in a capture's own window and context,
// and on the screen again after that capture.
TEST_P(StackViewOnScreenBackground, TheGradientIsTheOneVtksClearDraws) {
  const auto& c = GetParam();
  showImageOverBackground(50);
  vtkRenderer* renderer = view_.renderer();
  renderer->GradientBackgroundOn();
  const auto vtksFrame = [&] {
    renderer->TexturedBackgroundOn();
    auto shown = frame();
    renderer->TexturedBackgroundOff();
    return shown;
  };
  const auto kept = frame();
  EXPECT_EQ(stackViewDifferentBytes(kept, vtksFrame()), 0);
  // Half-way up the view's left edge, the colour lies between the two, and is neither when
  // they differ.
  const int* size = view_.screenWindow()->GetSize();
  const auto* p = &kept[4 * (std::size_t(size[1] / 2) * size[0] + 1)];
  const QColor middle(p[0], p[1], p[2]);
  for (const auto& channel : {&QColor::red, &QColor::green, &QColor::blue}) {
    const int m = (middle.*channel)(), u = (c.upper.*channel)(), l = (c.lower.*channel)();
    EXPECT_TRUE(std::min(u, l) <= m && m <= std::max(u, l)) << middle.name().toStdString();
  }
  if (c.upper != c.lower) EXPECT_TRUE(middle != c.upper && middle != c.lower) << middle.name().toStdString();

  view_.resize(320, 360);
  QCoreApplication::processEvents();
  const auto resized = frame();
  ASSERT_NE(resized.size(), kept.size()) << "the window took its new size";
  EXPECT_EQ(stackViewDifferentBytes(resized, vtksFrame()), 0);
  EXPECT_EQ(stackViewDifferentBytes(frame(), resized), 0) << "a second frame is the first";

  const auto captured = view_.renderToImage(150, 120);
  renderer->TexturedBackgroundOn();
  const auto vtksCapture = view_.renderToImage(150, 120);
  renderer->TexturedBackgroundOff();
  EXPECT_EQ(stackViewDifferentBytes(captured, vtksCapture), 0);
  EXPECT_EQ(stackViewDifferentBytes(frame(), resized), 0) << "back on the screen";
}

// A later frame over the gradient, also of two equal colours, uploads no more GL buffers than the
// same frame over a plain background (the image's own quad is uploaded in every frame): the
// gradient's polygon is the one drawn before. A change of the colours or of the size uploads it
// in the frame drawn at the change.
TEST_P(StackViewOnScreenBackground, ALaterFrameUploadsNoGradient) {
  const auto& c = GetParam();
  showImageOverBackground(0);
  vtkRenderer* renderer = view_.renderer();
  const auto uploads = [&] {
    const StackViewUploadCount count;
    frame();
    EXPECT_TRUE(count.intact());
    return count.uploads();
  };
  renderer->GradientBackgroundOff();
  frame();
  const int plain = uploads();
  renderer->GradientBackgroundOn();
  frame();
  EXPECT_EQ(uploads(), plain);
  view_.setBackgroundColors(c.lower, c.upper);
  renderer->GradientBackgroundOn();
  frame();
  EXPECT_EQ(uploads(), plain) << "after a change of the colours";
  view_.resize(320, 360);
  QCoreApplication::processEvents();
  frame();
  EXPECT_EQ(uploads(), plain) << "after a resize";
}

INSTANTIATE_TEST_SUITE_P(
    Colours, StackViewOnScreenBackground,
    testing::Values(StackBackgroundCase{"white", QColor(255, 255, 255), QColor(255, 255, 255)},
                    StackBackgroundCase{"azure", QColor(0, 128, 255), QColor(0, 128, 255)},
                    StackBackgroundCase{"odd", QColor(77, 13, 200), QColor(77, 13, 200)},
                    StackBackgroundCase{"redToBlue", QColor(255, 0, 0), QColor(0, 0, 255)},
                    // The program's default gradient.
                    StackBackgroundCase{"greys", QColor(32, 32, 32), QColor(228, 228, 228)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
