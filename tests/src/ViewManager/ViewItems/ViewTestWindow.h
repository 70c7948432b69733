#pragma once

#include <array>
#include <string>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

namespace tavri::test {

/// An off-screen render window with one renderer and a parallel camera, for reading back what
/// props draw. Needs an X server (the tests run under xvfb-run).
class ViewTestWindow {
public:
  ViewTestWindow(int width, int height, const std::array<double, 3>& background);

  vtkRenderer* renderer() { return renderer_; }
  vtkRenderWindow* window() { return window_; }
  /// Fits the camera to the props and renders.
  void renderFitted();
  void render();
  /// The colour of the display pixel (x, y), y counted from the bottom.
  std::array<int, 3> pixel(int x, int y);
  /// The colour where the world point (x, y, 0) is drawn.
  std::array<int, 3> colourAt(double x, double y);
  /// Writes the window's picture into the test output folder.
  void writePng(const std::string& name);

private:
  vtkNew<vtkRenderer> renderer_;
  vtkNew<vtkRenderWindow> window_;
};

/// Every channel within the tolerance (rendering rounds and blends).
bool nearRgb(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 8);

}  // namespace tavri::test
