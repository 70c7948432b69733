/*
 * Draws props off screen and reads their colours back from the window. A test adds props through
 * the renderer, calls renderFitted() once to set up the parallel camera, and then probes pixels or
 * world points. After later changes to props or camera, render() draws again without refitting,
 * and probes see the new picture only after it.
 */
#include "tests/src/ViewManager/ViewItems/ViewTestWindow.h"

#include <vtkCamera.h>
#include <vtkPNGWriter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <cstdlib>

namespace tavri::test {

ViewTestWindow::ViewTestWindow(int width, int height, const std::array<double, 3>& background) {
  renderer_->SetBackground(background[0], background[1], background[2]);
  window_->SetOffScreenRendering(true);
  window_->AddRenderer(renderer_);
  window_->SetSize(width, height);
}

void ViewTestWindow::renderFitted() {
  renderer_->GetActiveCamera()->ParallelProjectionOn();
  renderer_->ResetCamera();
  window_->Render();
}

void ViewTestWindow::render() { window_->Render(); }

std::array<int, 3> ViewTestWindow::pixel(int x, int y) {
  vtkNew<vtkUnsignedCharArray> rgb;
  // Equal corners make a range of one pixel, so the array holds exactly its three channels.
  window_->GetPixelData(x, y, x, y, 0, rgb);
  return {rgb->GetValue(0), rgb->GetValue(1), rgb->GetValue(2)};
}

std::array<int, 3> ViewTestWindow::colourAt(double x, double y) {
  renderer_->SetWorldPoint(x, y, 0, 1);
  renderer_->WorldToDisplay();
  const double* display = renderer_->GetDisplayPoint();
  // Display coordinates are cut to the pixel containing them: 80.7 reads pixel 80.
  return pixel(static_cast<int>(display[0]), static_cast<int>(display[1]));
}

void ViewTestWindow::writePng(const std::string& name) {
  vtkNew<vtkWindowToImageFilter> capture;
  capture->SetInput(window_);
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputConnection(capture->GetOutputPort());
  writer->SetFileName((std::string(TAVRI_VIEW_TEST_OUTPUT) + "/" + name).c_str());
  writer->Write();
}

bool nearRgb(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
  for (int c = 0; c < 3; ++c) {
    // The bound itself passes: with a tolerance of 8, channels 100 and 108 are near, 100 and 109
    // are not.
    if (std::abs(a[c] - b[c]) > tolerance) return false;
  }
  return true;
}

}  // namespace tavri::test
