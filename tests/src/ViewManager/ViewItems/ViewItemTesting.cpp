/*
 * Lets view item tests compare lookup table entries and transfer function colours with expected
 * values, and read back the pixels that props really draw. A view holds one renderer in one
 * off-screen window: rendering a group adds its props, fits the camera and draws, and the probes
 * then read that window's pixels. World points are projected with the camera of the moment, so
 * probe only after a render.
 */
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"

#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <cmath>

#include "src/ViewManager/ViewItems/PropGroup.h"

namespace tavri::test {

std::array<double, 4> tableEntry(vtkLookupTable* table, vtkIdType index) {
  std::array<double, 4> rgba{};
  table->GetTableValue(index, rgba.data());
  return rgba;
}

testing::Matcher<std::array<double, 4>> entryNear(const std::array<double, 4>& expected) {
  // Half an 8-bit step each way: an expected 0.25 matches a stored 64 (64/255 = 0.251) but not a
  // stored 65 (0.255).
  return testing::ElementsAre(testing::DoubleNear(expected[0], 0.5 / 255), testing::DoubleNear(expected[1], 0.5 / 255),
                              testing::DoubleNear(expected[2], 0.5 / 255), testing::DoubleNear(expected[3], 0.5 / 255));
}

std::array<int, 3> colourOf(vtkColorTransferFunction* function, double value) {
  double rgb[3];
  function->GetColor(value, rgb);
  // The cast cuts instead of rounding: a channel of 0.5 gives 127, not 128.
  return {static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255), static_cast<int>(rgb[2] * 255)};
}

OffscreenView::OffscreenView() : OffscreenView(160, 160, {1, 1, 1}) {}

OffscreenView::OffscreenView(int width, int height, const std::array<double, 3>& background)
    : renderer_(vtkSmartPointer<vtkRenderer>::New()), window_(vtkSmartPointer<vtkRenderWindow>::New()) {
  renderer_->SetBackground(background[0], background[1], background[2]);
  window_->SetOffScreenRendering(true);
  // Without multisampling, edge pixels are not averaged with the background into colours that
  // neither side has.
  window_->SetMultiSamples(0);
  window_->AddRenderer(renderer_);
  window_->SetSize(width, height);
}

OffscreenView::~OffscreenView() = default;

void OffscreenView::render(const PropGroup& props) {
  // The props go in before the camera is reset, since the fit uses their bounds. Nothing is
  // removed here, so props added earlier stay in the renderer.
  props.addTo(renderer_);
  renderer_->GetActiveCamera()->ParallelProjectionOn();
  renderer_->ResetCamera();
  window_->Render();
}

std::array<int, 2> OffscreenView::pixelOf(double x, double y) {
  renderer_->SetWorldPoint(x, y, 0, 1);
  renderer_->WorldToDisplay();
  const double* display = renderer_->GetDisplayPoint();
  return {static_cast<int>(display[0]), static_cast<int>(display[1])};
}

bool OffscreenView::showsNear(double x, double y, const std::array<int, 3>& colour, int radius, int tolerance) {
  const auto [px, py] = pixelOf(x, y);
  vtkNew<vtkUnsignedCharArray> pixels;
  // Both corners are included: radius 1 reads 3 x 3 = 9 pixels around the point. The 0 selects the
  // back buffer.
  window_->GetPixelData(px - radius, py - radius, px + radius, py + radius, 0, pixels);
  for (vtkIdType i = 0; i < pixels->GetNumberOfTuples(); ++i) {
    bool close = true;
    // All three channels must fit in the same pixel; a difference equal to the tolerance still
    // counts.
    for (int c = 0; c < 3; ++c) close = close && std::abs(pixels->GetComponent(i, c) - colour[c]) <= tolerance;
    if (close) return true;
  }
  return false;
}

void OffscreenView::save(const std::string& fileName) {
  vtkNew<vtkWindowToImageFilter> capture;
  capture->SetInput(window_);
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputConnection(capture->GetOutputPort());
  writer->SetFileName((std::string(TAVRI_VIEW_TEST_OUTPUT) + "/" + fileName).c_str());
  writer->Write();
}

// Keeps a camera that a test has set through getRenderer(), which the overload taking props would
// refit.
void OffscreenView::render() { window_->Render(); }

std::array<int, 3> OffscreenView::pixel(int x, int y) {
  vtkNew<vtkUnsignedCharArray> rgb;
  window_->GetPixelData(x, y, x, y, 0, rgb);
  return {rgb->GetValue(0), rgb->GetValue(1), rgb->GetValue(2)};
}

vtkRenderer* OffscreenView::getRenderer() const { return renderer_; }

vtkRenderWindow* OffscreenView::getWindow() const { return window_; }

}  // namespace tavri::test
