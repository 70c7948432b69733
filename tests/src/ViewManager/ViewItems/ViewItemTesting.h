#pragma once

#include <gmock/gmock.h>

#include <array>
#include <string>

#include <vtkSmartPointer.h>
#include <vtkType.h>

class PropGroup;
class vtkColorTransferFunction;
class vtkLookupTable;
class vtkRenderWindow;
class vtkRenderer;

namespace tavri::test {

/// Red, green, blue and opacity of a table entry.
std::array<double, 4> tableEntry(vtkLookupTable* table, vtkIdType index);
/// Equal within the table's 8 bits per channel.
testing::Matcher<std::array<double, 4>> entryNear(const std::array<double, 4>& expected);

/// The function's colour at the value in 0 to 255, cut to whole numbers.
std::array<int, 3> colourOf(vtkColorTransferFunction* function, double value);

/// Props rendered off screen on a white background, seen from above in parallel projection,
/// so that world points can be probed for their colour. Needs an X server.
class OffscreenView {
public:
  OffscreenView();
  /// A window of that size on that background (0 to 1 per channel).
  OffscreenView(int width, int height, const std::array<double, 3>& background);
  ~OffscreenView();
  OffscreenView(const OffscreenView&) = delete;
  OffscreenView& operator=(const OffscreenView&) = delete;

  /// Shows the group's props and renders with the camera fitted to them.
  void render(const PropGroup& props);
  /// True when some pixel within `radius` pixels of the world point (z = 0) is within
  /// `tolerance` of the colour (0 to 255) in every channel.
  bool showsNear(double x, double y, const std::array<int, 3>& colour, int radius = 1, int tolerance = 8);
  /// Writes the picture into the test output folder.
  void save(const std::string& fileName);
  /// Renders what the renderer holds, with the camera as it is.
  void render();
  /// The colour (0 to 255) of the display pixel (x, y), y from the bottom.
  std::array<int, 3> pixel(int x, int y);
  vtkRenderer* getRenderer() const;
  vtkRenderWindow* getWindow() const;

private:
  std::array<int, 2> pixelOf(double x, double y);

  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkRenderWindow> window_;
};

}  // namespace tavri::test
