#include "src/VtkExtensions/vtkScaleActor.h"

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int scaleViewSize = 300;

// A view whose middle third, measured the way the bar does, spans the given world length.
class ScaleBarView {
public:
  explicit ScaleBarView(double middleThird) {
    window->SetOffScreenRendering(true);
    window->SetSize(scaleViewSize, scaleViewSize);
    window->AddRenderer(renderer);
    auto* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetPosition(0, 0, 10);
    camera->SetFocalPoint(0, 0, 0);
    // Display to view maps the width minus one pixel onto [-1, 1].
    const double third = (0.66667 - 0.33333) * scaleViewSize / (scaleViewSize - 1);
    camera->SetParallelScale(middleThird / (2 * third));
    renderer->ResetCameraClippingRange(-1, 1, -1, 1, -1, 1);
    bar->SetBottomOffset(32);
    renderer->AddActor(bar);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  vtkSmartPointer<vtkScaleActor> bar = vtkSmartPointer<vtkScaleActor>::New();
};

struct ScaleBarCase {
  const char* name;
  double middleThird;  // µm
  unsigned long length;
  const char* title;
};

class ScaleBarLength : public testing::TestWithParam<ScaleBarCase> {};

TEST_P(ScaleBarLength, IsTheLargestMultipleOfTheStepWithinTheMiddleThird) {
  ScaleBarView view(GetParam().middleThird);
  view.bar->SetHasImage(true);
  view.bar->BuildRepresentation(view.renderer);
  EXPECT_EQ(view.bar->GetBarLength(), GetParam().length);
  EXPECT_EQ(view.bar->GetTitle(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    VtkScaleActor, ScaleBarLength,
    testing::Values(ScaleBarCase{"micrometres", 730, 700, "700\xC2\xB5m"},
                    ScaleBarCase{"millimetres", 7300, 7000, "7mm"},
                    ScaleBarCase{"centimetres", 73000, 70000, "7cm"},
                    ScaleBarCase{"centimetresWithAFraction", 15500, 15000, "1.5cm"},
                    ScaleBarCase{"metres", 7.3e6, 7000000, "7m"},
                    // Below 10 µm of difference the step is 1 µm.
                    ScaleBarCase{"strongZoom", 7.3, 7, "7\xC2\xB5m"},
                    ScaleBarCase{"belowOneMicrometre", 0.5, 0, "No scale available"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VtkScaleActor, WithoutAnImageThereIsNoScale) {
  ScaleBarView view(730);
  view.bar->BuildRepresentation(view.renderer);
  EXPECT_EQ(view.bar->GetBarLength(), 700U);
  EXPECT_EQ(view.bar->GetTitle(), "No scale available");
}

TEST(VtkScaleActor, SettersMarkModifiedOnlyOnChange) {
  auto bar = vtkSmartPointer<vtkScaleActor>::New();
  EXPECT_EQ(std::string(bar->GetClassName()), "vtkScaleActor");
  const auto before = bar->GetMTime();
  bar->SetLegendVisibility(1);
  bar->SetBottomOffset(15);
  EXPECT_EQ(bar->GetMTime(), before);
  bar->LegendVisibilityOff();
  EXPECT_EQ(bar->GetLegendVisibility(), 0);
  EXPECT_GT(bar->GetMTime(), before);
}

TEST(VtkScaleActor, DrawsDarkAndLightQuartersAboveTheBottomOffset) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  ScaleBarView view(730);
  view.bar->SetHasImage(true);
  view.window->Render();
  // From 0.33 of the width, quarters of 700 / 730 · 0.25 · 0.33 · 300 pixels; 5 pixels up the bar.
  const double x0 = 0.33 * scaleViewSize;
  const double quarter = 700.0 / 730 * 0.25 * x0;
  const auto grey = [&](int k) {
    vtkNew<vtkUnsignedCharArray> pixel;
    const int x = static_cast<int>(x0 + (k + 0.5) * quarter);
    view.window->GetPixelData(x, 32 + 5, x, 32 + 5, 0, pixel);
    return static_cast<int>(pixel->GetValue(0));
  };
  EXPECT_NEAR(grey(0), 50, 4);
  EXPECT_NEAR(grey(1), 200, 4);
  EXPECT_NEAR(grey(2), 50, 4);
  EXPECT_NEAR(grey(3), 200, 4);
}

// Every pixel inside a quarter, in every colour channel, is exactly its grey, over a background
// of another colour: nothing of the background or of the neighbouring quarter shows through.
TEST(VtkScaleActor, QuartersAreSolidGreysToTheLastBit) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  ScaleBarView view(730);
  view.renderer->SetBackground(0.1, 0.4, 0.7);
  view.bar->SetHasImage(true);
  view.window->Render();
  const double x0 = 0.33 * scaleViewSize;
  const double quarter = 700.0 / 730 * 0.25 * x0;
  vtkNew<vtkUnsignedCharArray> pixels;
  // Rows 1 to 8 above the bar's lower edge; the bar is 10 pixels high.
  view.window->GetPixelData(0, 32 + 1, scaleViewSize - 1, 32 + 8, 0, pixels);
  ASSERT_EQ(pixels->GetNumberOfValues(), 3 * scaleViewSize * 8);
  for (int k = 0; k < 4; ++k) {
    const int expected = k % 2 == 0 ? 50 : 200;
    // A pixel clear of the quarter's edges on either side.
    for (int x = static_cast<int>(x0 + k * quarter) + 2; x < static_cast<int>(x0 + (k + 1) * quarter) - 1; ++x) {
      for (int row = 0; row < 8; ++row) {
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(pixels->GetValue(3 * (row * scaleViewSize + x) + c), expected)
              << "quarter " << k << ", x " << x << ", row " << row << ", channel " << c;
        }
      }
    }
  }
}

// The labels below the bar and the title above it show in their own rows, beside the bar's.
TEST(VtkScaleActor, LabelsAndTitleShowBesideTheBar) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  ScaleBarView view(730);
  view.bar->SetHasImage(true);
  view.window->Render();
  // The brightest pixel of the given rows (from the bottom) in the channel red.
  const auto brightest = [&](int from, int to) {
    vtkNew<vtkUnsignedCharArray> pixels;
    view.window->GetPixelData(0, from, scaleViewSize - 1, to, 0, pixels);
    int most = 0;
    for (vtkIdType i = 0; i < pixels->GetNumberOfValues(); i += 3) most = std::max<int>(most, pixels->GetValue(i));
    return most;
  };
  // White texts on a black background; the bar's light grey is 200.
  EXPECT_GT(brightest(32 - 14, 32 - 2), 200) << "labels";
  EXPECT_GT(brightest(32 + 12, 32 + 30), 200) << "title";
}

}  // namespace
