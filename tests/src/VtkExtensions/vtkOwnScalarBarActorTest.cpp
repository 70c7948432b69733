#include "src/VtkExtensions/vtkOwnScalarBarActor.h"

#include <vtkLookupTable.h>
#include <vtkMathTextFreeTypeTextRenderer.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkStdString.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Titles as the colour bar writes them: a new m/z, one that fits a smaller font, one that fits
// a larger one again.
const char* const scalarBarTitles[] = {"Intensity [arb. unit] 100.00 \xC2\xB1 1.00",
                                       "Intensity [arb. unit] 1234.5678 \xC2\xB1 0.0100 Da (a long one)",
                                       "Intensity [arb. unit] 200.00 \xC2\xB1 1.00", "Short"};

// A horizontal bar at the lower right of an offscreen window, placed as the colour bar places it.
class ScalarBarWindow {
public:
  explicit ScalarBarWindow(vtkScalarBarActor* bar) : bar_(bar) {
    window_->SetOffScreenRendering(true);
    window_->AddRenderer(renderer_);
    table_->SetNumberOfTableValues(256);
    for (vtkIdType b = 0; b < 256; ++b) table_->SetTableValue(b, b / 255.0, 0.5, 1.0 - b / 255.0, 1.0);
    table_->SetTableRange(0, 1);
    bar_->SetLookupTable(table_);
    bar_->GetTitleTextProperty()->SetColor(0.86, 0.86, 0.86);
    bar_->SetMaximumHeightInPixels(128);
    bar_->SetHeight(0.9);
    bar_->SetNumberOfLabels(0);
    bar_->SetOrientationToHorizontal();
    bar_->GetPositionCoordinate()->SetCoordinateSystemToDisplay();
    bar_->GetPosition2Coordinate()->SetCoordinateSystemToDisplay();
    renderer_->AddActor2D(bar_);
    resize(661, 406);
  }

  void resize(int width, int height) {
    window_->SetSize(width, height);
    const double barWidth = width * 0.25;
    bar_->SetPosition(width - barWidth - 24, 32);
    bar_->SetPosition2(barWidth + 4, 52);
  }

  std::vector<unsigned char> pixels() {
    window_->Render();
    const int* size = window_->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    window_->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    const auto* data = pixels->GetPointer(0);
    return {data, data + pixels->GetNumberOfValues()};
  }

private:
  vtkScalarBarActor* bar_;
  vtkNew<vtkRenderWindow> window_;
  vtkNew<vtkRenderer> renderer_;
  vtkNew<vtkLookupTable> table_;
};

TEST(VtkOwnScalarBarActor, DrawsThePixelsOfVtksBarThroughNewTitlesAndAResize) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  auto vtks = vtkSmartPointer<vtkScalarBarActor>::New();
  auto own = vtkSmartPointer<vtkOwnScalarBarActor>::New();
  ScalarBarWindow vtksWindow(vtks);
  ScalarBarWindow ownWindow(own);
  std::vector<unsigned char> before;
  for (const char* title : scalarBarTitles) {
    vtks->SetTitle(title);
    own->SetTitle(title);
    const auto expected = vtksWindow.pixels();
    EXPECT_EQ(ownWindow.pixels(), expected) << title;
    // Each title shows: a bar that kept an earlier picture would not match here.
    EXPECT_NE(expected, before) << title;
    before = expected;
    // Drawn again unchanged, it stays.
    EXPECT_EQ(ownWindow.pixels(), expected) << title;
  }
  vtksWindow.resize(480, 340);
  ownWindow.resize(480, 340);
  EXPECT_EQ(ownWindow.pixels(), vtksWindow.pixels());
}

// VTK's text renderer, counting the texts it renders into pictures.
class CountingTextRenderer : public vtkMathTextFreeTypeTextRenderer {
public:
  static CountingTextRenderer* New();
  vtkTypeMacro(CountingTextRenderer, vtkMathTextFreeTypeTextRenderer);

  // Installs a counting renderer as VTK's text renderer while it lives; text actors made
  // meanwhile render through it.
  class Installed {
  public:
    Installed() : previous_(vtkTextRenderer::GetInstance()) {
      previous_->Register(nullptr);  // kept alive for the actors made before
      counting_ = CountingTextRenderer::New();
      SetInstance(counting_);
      counting_->Delete();
    }
    ~Installed() {
      SetInstance(previous_);
      previous_->UnRegister(nullptr);
    }
    int rendered(const std::string& text) const { return counting_->rendered_[text]; }

  private:
    vtkTextRenderer* previous_;
    CountingTextRenderer* counting_;
  };

protected:
  using vtkMathTextFreeTypeTextRenderer::RenderStringInternal;
  bool RenderStringInternal(vtkTextProperty* property, const vtkStdString& text, vtkImageData* data, int textDims[2],
                            int dpi, int backend) override {
    ++rendered_[text];
    return vtkMathTextFreeTypeTextRenderer::RenderStringInternal(property, text, data, textDims, dpi, backend);
  }

private:
  std::map<std::string, int> rendered_;
};
vtkStandardNewMacro(CountingTextRenderer);

TEST(VtkOwnScalarBarActor, RendersANewTitleOnceAtTheSizeItFits) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  const CountingTextRenderer::Installed counting;
  {
    auto own = vtkSmartPointer<vtkOwnScalarBarActor>::New();
    ScalarBarWindow window(own);
    for (const char* title : scalarBarTitles) {
      own->SetTitle(title);
      window.pixels();
      // VTK's own title renders it for each font size its fit tries (three or more).
      EXPECT_EQ(counting.rendered(title), 1) << title;
    }
    window.pixels();
    EXPECT_EQ(counting.rendered(scalarBarTitles[3]), 1);
    // A new size of the bar fits the title again: it is rendered once more.
    window.resize(480, 340);
    window.pixels();
    EXPECT_EQ(counting.rendered(scalarBarTitles[3]), 2);
  }
}

}  // namespace
